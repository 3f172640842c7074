pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// A private conversation: "private" (messages, typing, icons, call controls), "manage" (the
// moderation panel) and "globalPrivate" (a global message). The call panel covers the
// conversation while a call is shown.
Pane {
    id: root
    property PrivateChatView view
    readonly property ChatInputGroup group: view ? view.chatInputGroup : null
    readonly property string viewState: view ? view.currentState : "private"
    padding: 0
    // The private chat window's gradient, with its output, input and input panel on it.
    background: SkinGradient { fill: Theme.privateChatFill }

    Connections {
        target: root.view
        function onScrollToEnd() { messages.positionViewAtEnd() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Theme.spacing
            Label {
                objectName: "privateChatTitle"
                Layout.fillWidth: true
                text: root.view ? root.view.title : ""
                font.pixelSize: Theme.fontTitle
                font.bold: true
                color: Theme.text
                elide: Text.ElideRight
            }
            Button { objectName: "btnClosePrivate"; text: qsTr("Close"); Accessible.name: qsTr("Close the private chat"); flat: true; Layout.preferredHeight: Theme.touchTarget; onClicked: root.view.close() }
        }

        // "private": the conversation, or the call panel while a call is shown.
        ColumnLayout {
            objectName: "privateState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.viewState === "private"
            spacing: 0

            // The conversation's actions: tool buttons where they fit, an overflow menu on a
            // phone; the call stays a button either way.
            // Positioners, not a row layout: buttons come and go with the width and the rights.
            Item {
                id: iconBar
                objectName: "iconBar"
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                implicitHeight: Theme.touchTarget
                readonly property bool narrow: root.width < Theme.privateToolbarWidth
                readonly property bool buddy: root.view ? root.view.isBuddy : false
                readonly property bool blocked: root.view ? root.view.isBlocked : false
                readonly property var actions: {
                    const v = root.view
                    const all = [
                        { name: "addBuddyIcon", text: qsTr("Add buddy"), shown: !buddy && !blocked, on: true, run: () => v.addBuddyIcon() },
                        { name: "removeBuddyIcon", text: qsTr("Remove buddy"), shown: buddy, on: true, run: () => v.removeBuddyIcon() },
                        { name: "blockIcon", text: qsTr("Block"), shown: !blocked, on: true, run: () => v.blockIcon() },
                        { name: "unblockIcon", text: qsTr("Unblock"), shown: blocked, on: true, run: () => v.unblockIcon() },
                        { name: "buttonInviteUser", text: qsTr("Invite to room"), shown: true, on: v ? v.inviteToRoomAllowed : false, run: () => v.buttonInviteUser() },
                        { name: "buttonInviteToWebcam", text: qsTr("Invite to webcam"), shown: true, on: v ? v.inviteToWebcamAllowed : false, run: () => v.buttonInviteToWebcam() },
                        { name: "buttonManage", text: qsTr("Manage"), shown: v ? v.buttonManageVisible : false, on: true, run: () => v.buttonManage() },
                        { name: "buttonGlobalMessage", text: qsTr("Global message"), shown: v ? v.buttonGlobalMessageVisible : false, on: true, run: () => v.buttonGlobalMessage() },
                        { name: "buttonClear", text: qsTr("Clear"), shown: true, on: true, run: () => v.buttonClear() }
                    ]
                    return all.filter(a => a.shown)
                }
                Row {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                Repeater {
                    model: iconBar.narrow ? [] : iconBar.actions
                    delegate: ToolButton {
                        required property var modelData
                        objectName: modelData.name
                        text: modelData.text
                        enabled: modelData.on
                        Accessible.name: text
                        onClicked: modelData.run()
                    }
                }
                }
                Row {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                ToolButton {
                    objectName: "callButton"
                    text: root.view && root.view.callStarted ? qsTr("Call...") : qsTr("Call")
                    Accessible.name: root.view && root.view.callStarted ? qsTr("Show the call") : qsTr("Call")
                    highlighted: true
                    onClicked: root.view.callStarted ? root.view.buttonShowCall() : root.view.buttonCall()
                }
                ToolButton {
                    objectName: "privateMoreButton"
                    visible: iconBar.narrow
                    implicitWidth: Theme.touchTarget
                    text: "\u22ee"
                    Accessible.name: qsTr("More actions")
                    onClicked: overflowMenu.open()
                    Menu {
                        id: overflowMenu
                        objectName: "privateOverflowMenu"
                        x: parent.width - width
                        y: parent.height
                        Repeater {
                            model: iconBar.narrow ? iconBar.actions : []
                            delegate: MenuItem {
                                required property var modelData
                                objectName: modelData.name
                                text: modelData.text
                                enabled: modelData.on
                                Accessible.name: text
                                onTriggered: modelData.run()
                            }
                        }
                    }
                }
                }
            }

            ListView {
                id: messages
                objectName: "textAreaChat"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.view ? root.view.chatActive : true
                clip: true
                Rectangle { parent: messages; z: -1; anchors.fill: parent; color: Theme.privateOutput }
                model: root.view ? root.view.textAreaChat : null
                spacing: 2
                topMargin: 6
                bottomMargin: 6
                onCountChanged: positionViewAtEnd()
                // A message with its time at its left, as in the room, and an own message's state
                // under it ("tap to send again").
                delegate: Item {
                    id: privateLine
                    required property int index
                    required property string html
                    required property string kind
                    required property string time
                    required property string status
                    width: ListView.view.width
                    height: Math.max(privateBody.implicitHeight, privateStamp.implicitHeight) + (privateStatus.visible ? privateStatus.implicitHeight : 0)
                    opacity: privateLine.kind === "pending" ? 0.6 : 1
                    Text {
                        id: privateStamp
                        objectName: "privateMessageTime"
                        x: Theme.spacing
                        width: Theme.timeWidth
                        text: privateLine.time
                        font.pixelSize: Theme.fontSmall
                        color: Theme.textFaint
                        topPadding: 2
                    }
                    Text {
                        id: privateBody
                        x: Theme.spacing + Theme.timeWidth
                        width: privateLine.width - x - Theme.spacing
                        text: privateLine.html
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontMessage
                        font.italic: privateLine.kind === "notice"
                        color: privateLine.kind === "notice" ? Theme.notice : Theme.text
                        Accessible.name: privateLine.time + " " + text
                    }
                    Text {
                        id: privateStatus
                        objectName: "privateMessageStatus"
                        visible: privateLine.status !== ""
                        anchors.top: privateBody.bottom
                        x: privateBody.x
                        width: privateBody.width
                        text: privateLine.status
                        wrapMode: Text.Wrap
                        font.pixelSize: Theme.fontSmall
                        color: privateLine.kind === "failed" ? Theme.error : Theme.textFaint
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        MouseArea {
                            anchors.fill: parent
                            enabled: privateLine.kind === "failed"
                            onClicked: root.view.retryMessage(privateLine.index)
                        }
                    }
                }
                ScrollBar.vertical: ScrollBar {}
            }

            CallPanel {
                objectName: "callDisplay"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: root.view ? root.view.callActive : false
                display: root.view ? root.view.callDisplay : null
                view: root.view
            }

            Label {
                objectName: "labelTyping"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                font.italic: true
                color: Theme.textMuted
                text: root.view ? root.view.labelTyping : ""
            }

            Rectangle {
                objectName: "privateInputPanel"
                Layout.fillWidth: true
                Layout.preferredHeight: privateInputRow.implicitHeight + 2 * Theme.spacingSmall
                color: Theme.privateInputPanel
            RowLayout {
                id: privateInputRow
                anchors.fill: parent
                anchors.margins: Theme.spacingSmall
                spacing: Theme.spacingSmall
                TextField {
                    id: input
                    objectName: "TIchatInput"
                    Layout.fillWidth: true
                    color: Theme.text
                    background: Rectangle { color: Theme.privateInput; radius: Theme.radius; border.color: Theme.border }
                    placeholderText: qsTr("Type a private message")
                    Accessible.name: qsTr("Private message")
                    text: root.group ? root.group.TIchatInput.text : ""
                    onTextChanged: {
                        if (root.group && text !== root.group.TIchatInput.text) {
                            root.group.TIchatInput.text = text
                            root.group.textEdited()
                        }
                    }
                    // As the room's input: Enter sends, and its release counts a flood step too;
                    // every key release signals typing.
                    Keys.onReturnPressed: (event) => { event.accepted = true; root.group.enterPressed() }
                    Keys.onEnterPressed: (event) => { event.accepted = true; root.group.enterPressed() }
                    Keys.onReleased: (event) => root.group.keyReleased(event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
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

        // "manage": the moderation panel.
        ColumnLayout {
            objectName: "managePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.margin
            visible: root.viewState === "manage"
            Label {
                objectName: "ipText"
                text: qsTr("IP: %1").arg(root.view && root.view.ip !== "" ? root.view.ip : qsTr("not known"))
                color: Theme.text
            }
            Label {
                objectName: "countryText"
                text: qsTr("Country: %1").arg(root.view && root.view.country !== "" ? root.view.country : qsTr("not known"))
                color: Theme.text
            }
            RowLayout {
                Label { id: durationLabel; text: qsTr("Duration"); color: Theme.text }
                TextField {
                    objectName: "minutesTextInput"
                    Layout.preferredWidth: 80
                    inputMethodHints: Qt.ImhDigitsOnly
                    placeholderText: "1"
                    Accessible.name: qsTr("Duration in minutes")
                    text: root.view ? root.view.minutesTextInput : ""
                    onTextEdited: root.view.minutesTextInput = text
                }
                Label { text: qsTr("minutes"); color: Theme.text }
            }
            GridLayout {
                columns: 3
                Button { objectName: "buttonKick"; text: qsTr("Kick"); enabled: root.view ? root.view.canKick : false; onClicked: root.view.buttonKick() }
                Button { objectName: "buttonBan"; text: qsTr("Ban"); enabled: root.view ? root.view.canBan : false; onClicked: root.view.buttonBan() }
                Button { objectName: "buttonGag"; text: qsTr("Gag"); enabled: root.view ? root.view.canBanText : false; onClicked: root.view.buttonGag() }
                Button { objectName: "buttonMuteMic"; text: qsTr("Close mic"); enabled: root.view ? root.view.canBanAudio : false; onClicked: root.view.buttonMuteMic() }
                Button { objectName: "buttonMuteWebcam"; text: qsTr("Close webcam"); enabled: root.view ? root.view.canBanAudio : false; onClicked: root.view.buttonMuteWebcam() }
            }
            RowLayout {
                enabled: root.view ? root.view.canSwitchRoom : false
                ComboBox {
                    objectName: "availableRooms"
                    Layout.fillWidth: true
                    model: root.view ? root.view.availableRooms : []
                    textRole: "name"
                    valueRole: "id"
                    currentIndex: root.view ? indexOfValue(root.view.availableRoomsSelectedId) : -1
                    displayText: currentIndex < 0 ? qsTr("Choose a room") : currentText
                    Accessible.name: qsTr("Room to move the user to")
                    onActivated: root.view.availableRoomsSelectedId = currentValue
                }
                Button {
                    objectName: "buttonSwitchRoom"
                    text: qsTr("Move")
                    enabled: root.view ? root.view.availableRoomsSelectedId > 0 : false
                    onClicked: root.view.buttonSwitchRoom()
                }
            }
            // What the last action did, or why the server refused it.
            Label {
                objectName: "manageResult"
                Layout.fillWidth: true
                visible: text !== ""
                text: root.view ? root.view.manageResult : ""
                wrapMode: Text.Wrap
                color: root.view && root.view.manageRefused ? Theme.error : Theme.success
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Item { Layout.fillHeight: true }
            Button { objectName: "manageBack"; text: qsTr("Back"); flat: true; onClicked: root.view.back() }
        }

        // "globalPrivate": a global message.
        ColumnLayout {
            objectName: "globalPrivatePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.margin
            visible: root.viewState === "globalPrivate"
            Label { text: qsTr("Global message"); font.bold: true }
            TextArea {
                objectName: "TAglobalMessage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                wrapMode: TextEdit.Wrap
                text: root.view ? root.view.TAglobalMessage : ""
                onTextChanged: if (root.view) root.view.TAglobalMessage = text
            }
            RowLayout {
                Button { objectName: "buttonSendGlobal"; text: qsTr("Send to all"); highlighted: true; onClicked: root.view.buttonSendGlobalMessage() }
                Button { objectName: "globalBack"; text: qsTr("Back"); flat: true; onClicked: root.view.back() }
            }
        }
    }
}
