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
            Button { objectName: "btnClosePrivate"; text: "Close"; flat: true; onClicked: root.view.close() }
        }

        // "private": the conversation, or the call panel while a call is shown.
        ColumnLayout {
            objectName: "privateState"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.viewState === "private"
            spacing: 0

            RowLayout {
                objectName: "iconBar"
                Layout.fillWidth: true
                Layout.leftMargin: 6
                Layout.rightMargin: 6
                spacing: 2
                readonly property bool buddy: root.view ? root.view.isBuddy : false
                readonly property bool blocked: root.view ? root.view.isBlocked : false
                ToolButton { objectName: "addBuddyIcon"; text: "+ Buddy"; visible: !parent.buddy && !parent.blocked; onClicked: root.view.addBuddyIcon() }
                ToolButton { objectName: "removeBuddyIcon"; text: "- Buddy"; visible: parent.buddy; onClicked: root.view.removeBuddyIcon() }
                ToolButton { objectName: "blockIcon"; text: "Block"; visible: !parent.blocked; onClicked: root.view.blockIcon() }
                ToolButton { objectName: "unblockIcon"; text: "Unblock"; visible: parent.blocked; onClicked: root.view.unblockIcon() }
                ToolButton {
                    objectName: "buttonInviteUser"
                    text: "Invite"
                    enabled: root.view ? root.view.inviteToRoomAllowed : false
                    onClicked: root.view.buttonInviteUser()
                }
                ToolButton {
                    objectName: "buttonInviteToWebcam"
                    text: "Cam"
                    enabled: root.view ? root.view.inviteToWebcamAllowed : false
                    onClicked: root.view.buttonInviteToWebcam()
                }
                Item { Layout.fillWidth: true }
                ToolButton { objectName: "buttonManage"; text: "Manage"; visible: root.view ? root.view.buttonManageVisible : false; onClicked: root.view.buttonManage() }
                ToolButton { objectName: "buttonGlobalMessage"; text: "Global"; visible: root.view ? root.view.buttonGlobalMessageVisible : false; onClicked: root.view.buttonGlobalMessage() }
                ToolButton { objectName: "buttonClear"; text: "Clear"; onClicked: root.view.buttonClear() }
                ToolButton {
                    objectName: "callButton"
                    text: root.view && root.view.callStarted ? "Call..." : "Call"
                    highlighted: true
                    onClicked: root.view.callStarted ? root.view.buttonShowCall() : root.view.buttonCall()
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
                delegate: Text {
                    required property string html
                    width: ListView.view.width - 16
                    x: 8
                    text: html
                    textFormat: Text.RichText
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontMessage
                    color: Theme.text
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
                    placeholderText: "Type a private message"
                    text: root.group ? root.group.TIchatInput.text : ""
                    onTextChanged: {
                        if (root.group && text !== root.group.TIchatInput.text) {
                            root.group.TIchatInput.text = text
                            root.group.textEdited()
                        }
                    }
                    onAccepted: root.group.enterPressed()
                }
                Button {
                    objectName: "sendButton"
                    text: "Send"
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
            Label { objectName: "ipText"; text: "IP: " + (root.view ? root.view.ip : "") }
            Label { objectName: "countryText"; text: "Country: " + (root.view ? root.view.country : "") }
            RowLayout {
                Label { text: "Minutes" }
                TextField {
                    objectName: "minutesTextInput"
                    Layout.preferredWidth: 80
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: root.view ? root.view.minutesTextInput : ""
                    onTextEdited: root.view.minutesTextInput = text
                }
            }
            GridLayout {
                columns: 3
                Button { objectName: "buttonKick"; text: "Kick"; enabled: root.view ? root.view.canKick : false; onClicked: root.view.buttonKick() }
                Button { objectName: "buttonBan"; text: "Ban"; enabled: root.view ? root.view.canBan : false; onClicked: root.view.buttonBan() }
                Button { objectName: "buttonGag"; text: "Gag"; enabled: root.view ? root.view.canBanText : false; onClicked: root.view.buttonGag() }
                Button { objectName: "buttonMuteMic"; text: "Close mic"; enabled: root.view ? root.view.canBanAudio : false; onClicked: root.view.buttonMuteMic() }
                Button { objectName: "buttonMuteWebcam"; text: "Close webcam"; enabled: root.view ? root.view.canBanAudio : false; onClicked: root.view.buttonMuteWebcam() }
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
                    displayText: currentIndex < 0 ? "Choose a room" : currentText
                    onActivated: root.view.availableRoomsSelectedId = currentValue
                }
                Button {
                    objectName: "buttonSwitchRoom"
                    text: "Move"
                    enabled: root.view ? root.view.availableRoomsSelectedId > 0 : false
                    onClicked: root.view.buttonSwitchRoom()
                }
            }
            Item { Layout.fillHeight: true }
            Button { objectName: "manageBack"; text: "Back"; flat: true; onClicked: root.view.back() }
        }

        // "globalPrivate": a global message.
        ColumnLayout {
            objectName: "globalPrivatePanel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.margin
            visible: root.viewState === "globalPrivate"
            Label { text: "Global message"; font.bold: true }
            TextArea {
                objectName: "TAglobalMessage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                wrapMode: TextEdit.Wrap
                text: root.view ? root.view.TAglobalMessage : ""
                onTextChanged: if (root.view) root.view.TAglobalMessage = text
            }
            RowLayout {
                Button { objectName: "buttonSendGlobal"; text: "Send to all"; highlighted: true; onClicked: root.view.buttonSendGlobalMessage() }
                Button { objectName: "globalBack"; text: "Back"; flat: true; onClicked: root.view.back() }
            }
        }
    }
}
