pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The room conversation: one Text per paragraph, the message input, the font panel and the
// smiley palette. Links act only on a tap.
Pane {
    id: root
    property ChatView chatView
    property bool active: false
    readonly property ChatInputGroup group: chatView ? chatView.inputGroup : null
    padding: 0
    background: Rectangle { color: Theme.chatPanel }

    onActiveChanged: if (active && chatView) chatView.rebuildDisplay()

    Connections {
        target: root.chatView
        function onScrollToEnd() { messages.positionViewAtEnd() }
        function onOpenUrl(url) { Qt.openUrlExternally(url) }
        function onInvitation(question, kind, id) {
            invitationDialog.question = question
            invitationDialog.kind = kind
            invitationDialog.targetId = id
            invitationDialog.open()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.chatView || root.chatView.state !== "font"

        // Where the user is.
        Rectangle {
            id: roomHeader
            objectName: "roomHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget - Theme.spacing
            color: Theme.chatTitle
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Theme.margin
                anchors.rightMargin: Theme.margin
                Label {
                    objectName: "roomTitle"
                    Layout.fillWidth: true
                    text: root.chatView ? root.chatView.roomTitle : ""
                    font.pixelSize: Theme.fontLabel
                    font.bold: true
                    color: Theme.text
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ToolButton {
                    objectName: "mediaButton"
                    text: qsTr("Media")
                    Accessible.name: qsTr("Webcam and microphone")
                    onClicked: mediaPopup.opened ? mediaPopup.close() : mediaPopup.open()
                }
                Label {
                    objectName: "roomMembers"
                    text: root.chatView ? root.chatView.roomMembers : ""
                    font.pixelSize: Theme.fontSmall
                    color: Theme.textMuted
                    Accessible.name: text
                }
                // The room's moderation; only its one entry's right shows it.
                ToolButton {
                    objectName: "roomMenuButton"
                    implicitWidth: Theme.touchTarget
                    text: "\u22ee"
                    visible: root.chatView ? root.chatView.canClearText : false
                    Accessible.name: qsTr("Room menu")
                    onClicked: roomMenu.open()
                    Menu {
                        id: roomMenu
                        x: parent.width - width // opens leftwards from the window's edge
                        y: parent.height
                        MenuItem {
                            objectName: "clearTextItem"
                            text: qsTr("Clear the room's text")
                            enabled: root.chatView ? root.chatView.canClearText : false
                            onTriggered: root.chatView.clearRoomText()
                        }
                    }
                }
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.border }
        }

        // The site's advert of the moment; a tap opens its link.
        ItemDelegate {
            id: advert
            objectName: "advertBanner"
            readonly property AdvertRotation rotation: root.chatView ? root.chatView.adverts : null
            Layout.fillWidth: true
            visible: rotation !== null && rotation.shown
            text: rotation ? rotation.text : ""
            font.pixelSize: Theme.fontSmall
            font.italic: true
            background: Rectangle {
                color: Theme.chatPanel
                border.color: Theme.border
            }
            Accessible.name: text
            onClicked: if (rotation && rotation.link !== "") Qt.openUrlExternally(rotation.link)
        }

        // The conversation with the room's webcams above it, or beside it when the room is
        // wider than tall.
        Item {
            id: stage
            objectName: "roomStage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property bool side: width > height * 1.3
            readonly property bool webcams: VideoTiles.docked > 0
            readonly property real areaWidth: side ? Math.round(width * 0.45) : width
            readonly property real areaHeight: side ? height : Math.round(height * (VideoTiles.enlargedRow >= 0 ? 0.7 : 0.45))

            Flickable {
                id: webcamArea
                objectName: "webcamTiles"
                visible: stage.webcams
                anchors.top: parent.top
                anchors.right: parent.right
                width: stage.areaWidth
                height: stage.side ? parent.height : Math.min(stage.areaHeight, tileFlow.implicitHeight)
                contentHeight: tileFlow.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                SkinGradient { parent: webcamArea; z: -1; anchors.fill: parent; fill: Theme.webcamFill }
                Flow {
                    id: tileFlow
                    width: webcamArea.width
                    padding: VideoTiles.gap
                    spacing: VideoTiles.gap
                    Repeater {
                        model: VideoTiles
                        delegate: VideoTile {
                            id: tile
                            required property int index
                            required property bool floating
                            readonly property size tileSize: VideoTiles.arrangement >= 0 ? VideoTiles.tileSize(index, stage.areaWidth, stage.areaHeight) : Qt.size(0, 0)
                            row: index
                            visible: !floating
                            width: floating ? 0 : tileSize.width
                            height: floating ? 0 : tileSize.height
                        }
                    }
                }
                ScrollBar.vertical: ScrollBar {}
            }

        ListView {
            id: messages
            objectName: "textAreaChat"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.top: stage.webcams && !stage.side ? webcamArea.bottom : parent.top
            anchors.right: stage.webcams && stage.side ? webcamArea.left : parent.right
            clip: true
            model: root.chatView ? root.chatView.textAreaChat : null
            spacing: 2
            topMargin: 6
            bottomMargin: 6
            onCountChanged: positionViewAtEnd()
            // A resize (rotation, keyboard, webcams) keeps the newest message in view unless the
            // user had scrolled back.
            property bool followEnd: true
            onMovementEnded: followEnd = atYEnd
            onHeightChanged: if (followEnd) positionViewAtEnd()
            // A paragraph: the time of a new message at its left; replayed history and notices
            // in their own colours; an own message's state under it ("tap to send again").
            delegate: Item {
                id: line
                required property int index
                required property string html
                required property string kind
                required property string time
                required property string status
                width: ListView.view.width
                height: Math.max(body.implicitHeight, stamp.implicitHeight) + (statusText.visible ? statusText.implicitHeight : 0)
                opacity: line.kind === "pending" ? 0.6 : 1
                Text {
                    id: stamp
                    objectName: "messageTime"
                    x: Theme.spacing
                    width: Theme.timeWidth
                    text: line.time
                    font.pixelSize: Theme.fontSmall
                    color: Theme.textFaint
                    topPadding: 2
                }
                Text {
                    id: body
                    x: Theme.spacing + Theme.timeWidth
                    width: line.width - x - Theme.spacing
                    text: line.kind === "notice" ? root.nicknamesColoured(line.html) : line.html
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontMessage
                    font.italic: line.kind === "notice"
                    color: line.kind === "history" ? Theme.history : line.kind === "notice" ? Theme.notice : Theme.text
                    onLinkActivated: (link) => root.chatView.activateLink(line.index, link)
                    Accessible.name: line.time + " " + text
                }
                Text {
                    id: statusText
                    objectName: "messageStatus"
                    visible: line.status !== ""
                    anchors.top: body.bottom
                    x: body.x
                    width: body.width
                    text: line.status
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontSmall
                    color: line.kind === "failed" ? Theme.error : Theme.textFaint
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    MouseArea {
                        anchors.fill: parent
                        enabled: line.kind === "failed"
                        onClicked: root.chatView.retryMessage(line.index)
                    }
                }
            }
            ScrollBar.vertical: ScrollBar {}
        }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.border }

        // Why the last message did not go out, where it was typed.
        Label {
            objectName: "sendRefusal"
            visible: root.group !== null && root.group.refusal !== ""
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing
            Layout.rightMargin: Theme.spacing
            Layout.topMargin: Theme.spacingSmall
            text: root.group ? root.group.refusal : ""
            wrapMode: Text.Wrap
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Rectangle {
            objectName: "chatInputPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: inputRow.implicitHeight + 2 * Theme.spacingSmall
            color: Theme.chatInputPanel
        RowLayout {
            id: inputRow
            anchors.fill: parent
            anchors.margins: Theme.spacingSmall
            spacing: Theme.spacingSmall
            ToolButton {
                objectName: "fontButton"
                implicitWidth: Theme.touchTarget
                implicitHeight: Theme.touchTarget
                text: qsTr("Aa")
                Accessible.name: qsTr("Message font")
                onClicked: root.chatView.fontButton()
            }
            ToolButton {
                objectName: "smileyButton"
                implicitWidth: Theme.touchTarget
                implicitHeight: Theme.touchTarget
                text: ":)"
                Accessible.name: qsTr("Smileys")
                enabled: SmiliesManager.count > 0
                onClicked: smileyPalette.open()
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.inputHeight
                background: Rectangle { color: Theme.chatInput; radius: Theme.radius }
                TextArea {
                    id: input
                    objectName: "TIchatInput"
                    background: null
                    placeholderText: qsTr("Type a message")
                    Accessible.name: qsTr("Message")
                    wrapMode: TextEdit.Wrap
                    text: root.group ? root.group.TIchatInput.text : ""
                    color: root.group ? root.group.inputColor : "black"
                    font.bold: root.group ? root.group.inputBold : false
                    font.italic: root.group ? root.group.inputItalic : false
                    font.underline: root.group ? root.group.inputUnderline : false
                    onTextChanged: {
                        if (root.group && text !== root.group.TIchatInput.text) {
                            root.group.TIchatInput.text = text
                            root.group.textEdited()
                        }
                    }
                    Keys.onReturnPressed: (event) => { event.accepted = true; root.group.enterPressed() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; root.group.enterPressed() }
                    Keys.onReleased: (event) => root.group.keyReleased(event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                }
            }
            Button {
                objectName: "sendButton"
                text: qsTr("Send")
                Accessible.name: text
                Layout.preferredHeight: Theme.touchTarget
                highlighted: true
                enabled: root.group ? root.group.sendEnabled : false
                onClicked: root.group.send()
            }
        }
        }
    }

    // The font panel (state "font").
    ColumnLayout {
        objectName: "fontPanel"
        anchors.fill: parent
        anchors.margins: Theme.margin
        visible: root.chatView && root.chatView.state === "font"
        Label { text: qsTr("Message font"); font.pixelSize: Theme.fontTitle; font.bold: true }
        CheckBox { objectName: "CBbold"; text: qsTr("Bold"); Accessible.name: text; checked: root.chatView ? root.chatView.fontBold : false; onToggled: root.chatView.setBold(checked) }
        CheckBox { objectName: "CBitalic"; text: qsTr("Italic"); Accessible.name: text; checked: root.chatView ? root.chatView.fontItalic : false; onToggled: root.chatView.setItalic(checked) }
        CheckBox { objectName: "CBunder"; text: qsTr("Underline"); Accessible.name: text; checked: root.chatView ? root.chatView.fontUnder : false; onToggled: root.chatView.setUnder(checked) }
        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Red"); Layout.preferredWidth: Theme.touchTarget }
            Slider { id: rSlider; objectName: "rSlider"; Accessible.name: qsTr("Red"); Layout.fillWidth: true; from: 0; to: 255; stepSize: 1; value: root.channel(1); onMoved: root.applySliders() }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Green"); Layout.preferredWidth: Theme.touchTarget }
            Slider { id: gSlider; objectName: "gSlider"; Accessible.name: qsTr("Green"); Layout.fillWidth: true; from: 0; to: 255; stepSize: 1; value: root.channel(3); onMoved: root.applySliders() }
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: qsTr("Blue"); Layout.preferredWidth: Theme.touchTarget }
            Slider { id: bSlider; objectName: "bSlider"; Accessible.name: qsTr("Blue"); Layout.fillWidth: true; from: 0; to: 255; stepSize: 1; value: root.channel(5); onMoved: root.applySliders() }
        }
        Rectangle {
            objectName: "colorPreview"
            Layout.fillWidth: true
            height: 24
            radius: Theme.radius
            color: root.group ? root.group.inputColor : "black"
        }
        RowLayout {
            Button { objectName: "fontApply"; text: qsTr("Apply"); Accessible.name: text; Layout.preferredHeight: Theme.touchTarget; onClicked: root.applySliders() }
            Button { objectName: "fontBack"; text: qsTr("Back"); Accessible.name: text; Layout.preferredHeight: Theme.touchTarget; flat: true; onClicked: root.chatView.fontBack() }
        }
        Item { Layout.fillHeight: true }
    }

    // A notice's nicknames in the template's text colour: rich text takes a link's colour only
    // from the link's own style.
    function nicknamesColoured(html) {
        return html.replace(/(<a href="brivo-nick:[^"]*" style=")/g, "$1color:" + Theme.text + ";")
    }

    // One channel of the input's colour ("#rrggbb"), for the sliders' starting positions.
    function channel(offset) {
        const c = root.group ? root.group.inputColor : "#000000";
        return parseInt(c.substr(offset, 2), 16);
    }
    function applySliders() {
        root.chatView.setColor(Math.round(rSlider.value), Math.round(gSlider.value), Math.round(bSlider.value));
    }

    Popup {
        id: smileyPalette
        objectName: "smileyPalette"
        x: Theme.spacing
        y: root.height - height - Theme.touchTarget - Theme.spacing
        width: root.width - 2 * Theme.spacing
        height: Theme.smileyPaletteHeight
        GridView {
            anchors.fill: parent
            clip: true
            cellWidth: Theme.smileyCell
            cellHeight: Theme.smileyCell
            model: SmiliesManager
            delegate: ItemDelegate {
                id: smiley
                objectName: "smileyCell"
                required property string imageUrl
                required property var model
                width: Theme.smileyCell - 2
                height: Theme.smileyCell - 2
                Accessible.name: smiley.model.text
                Image {
                    anchors.fill: parent
                    anchors.margins: 6
                    source: smiley.imageUrl
                    fillMode: Image.PreserveAspectFit
                    visible: smiley.imageUrl !== ""
                }
                Text { anchors.centerIn: parent; visible: smiley.imageUrl === ""; text: smiley.model.text }
                // Back to the input, so that Enter sends as before.
                onClicked: { root.group.insertSmiley(smiley.model.text); smileyPalette.close(); input.forceActiveFocus() }
            }
        }
    }

    Dialog {
        id: invitationDialog
        objectName: "invitationDialog"
        property string question
        property string kind
        property int targetId
        anchors.centerIn: parent
        width: root.width - 32
        modal: true
        title: qsTr("Invitation")
        standardButtons: Dialog.Yes | Dialog.No
        Label { width: parent.width; wrapMode: Text.Wrap; text: invitationDialog.question }
        onAccepted: {
            if (kind === "room")
                root.chatView.acceptRoomInvitation(targetId)
            else if (kind === "webcam")
                root.chatView.acceptWebcamInvitation(targetId)
        }
    }

    // The webcam area opens from the room header so the conversation keeps its height.
    Popup {
        id: mediaPopup
        objectName: "webcamArea"
        // Opened from the room header: a press on the header's Media button toggles it, a press
        // anywhere else closes it.
        parent: roomHeader
        width: root.width
        y: roomHeader.height
        padding: Theme.spacing
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        background: SkinGradient { fill: Theme.webcamFill }
        contentItem: MediaControls { media: root.chatView ? root.chatView.media : null }
    }
    Connections {
        target: root.chatView ? root.chatView.media : null
        function onStateChanged() { mediaPopup.close() }
    }
    MediaSettingsPanel {
        anchors.fill: parent
        visible: root.chatView !== null && root.chatView.media.state === "settings"
        media: root.chatView ? root.chatView.media : null
    }
}
