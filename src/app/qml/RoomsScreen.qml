pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The rooms list ("rooms") and the new-room form ("create"); a room with a password asks for it.
Pane {
    id: root
    property RoomsView view
    // A row was tapped (the drawer closes on it).
    signal roomChosen()
    padding: 0
    background: SkinGradient { fill: Theme.roomListFill }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.view && root.view.currentState === "rooms"
        Label {
            objectName: "roomRefusal"
            visible: root.view !== null && root.view.refusal !== ""
            Layout.fillWidth: true
            Layout.margins: Theme.spacing
            text: root.view ? root.view.refusal : ""
            wrapMode: Text.Wrap
            color: Theme.error
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        ListView {
            objectName: "listRooms"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.view ? root.view.listRooms : null
            currentIndex: root.view ? root.view.selectedIndex : -1
            delegate: ItemDelegate {
                id: row
                required property int index
                required property var model
                width: ListView.view.width
                height: Theme.rowHeight
                readonly property bool current: ListView.isCurrentItem
                text: row.model.chatRoom && row.model.chatRoom.listCaption !== undefined
                      ? row.model.chatRoom.listCaption : row.model.name
                Accessible.name: text
                contentItem: Text {
                    text: row.text
                    font.pixelSize: Theme.fontSize
                    font.bold: row.current
                    color: row.current ? Theme.selectedRowText : Theme.text
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                background: Rectangle {
                    color: row.current ? Theme.roomListSelection : (row.down || row.hovered ? Theme.roomListHover : "transparent")
                    Rectangle {
                        visible: row.current
                        width: Theme.spacingSmall
                        height: parent.height
                        color: Theme.accent
                    }
                }
                onClicked: { root.view.selectedIndex = row.index; root.roomChosen() }
            }
            ScrollBar.vertical: ScrollBar {}
        }
        Button {
            objectName: "btnCreateRoom"
            visible: root.view && root.view.canCreateRoom
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget
            Layout.margins: Theme.spacingSmall
            flat: true
            text: qsTr("New room")
            Accessible.name: text
            onClicked: root.view.createRoomButton()
        }
    }

    ColumnLayout {
        objectName: "createRoomForm"
        anchors.fill: parent
        anchors.margins: Theme.spacing
        visible: root.view && root.view.currentState === "create"
        TextField {
            objectName: "TIroomName"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget
            placeholderText: qsTr("Room name")
            Accessible.name: placeholderText
            text: root.view ? root.view.TIroomName : ""
            onTextEdited: root.view.TIroomName = text
        }
        TextField {
            objectName: "TImaxUsers"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.touchTarget
            placeholderText: qsTr("Most users")
            Accessible.name: placeholderText
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.view ? root.view.TImaxUsers : "100"
            onTextEdited: root.view.TImaxUsers = text
        }
        RowLayout {
            Button { objectName: "btnCreate"; text: qsTr("Create"); Accessible.name: text; highlighted: true; Layout.preferredHeight: Theme.touchTarget; onClicked: root.view.create() }
            Button { objectName: "btnCancelCreate"; text: qsTr("Cancel"); Accessible.name: text; flat: true; Layout.preferredHeight: Theme.touchTarget; onClicked: root.view.cancel() }
        }
        Item { Layout.fillHeight: true }
    }

    Dialog {
        id: passwordPrompt
        objectName: "roomPasswordPrompt"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 2 * Theme.margin : 360, 400)
        modal: true
        focus: true
        title: root.view ? qsTr("%1 has a password").arg(root.view.passwordRoomName) : ""
        onClosed: if (root.view && root.view.passwordRoomName !== "") root.view.cancelPassword()
        ColumnLayout {
            width: parent.width
            spacing: Theme.spacing
            TextField {
                id: roomPassword
                objectName: "TIroomPassword"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.touchTarget
                echoMode: TextInput.Password
                placeholderText: qsTr("Room password")
                Accessible.name: placeholderText
                onAccepted: root.view.enterPassword(text)
            }
            Label {
                objectName: "roomPasswordError"
                visible: text !== ""
                Layout.fillWidth: true
                text: root.view ? root.view.passwordError : ""
                wrapMode: Text.Wrap
                color: Theme.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Button {
                    objectName: "btnCancelPassword"
                    text: qsTr("Cancel")
                    Accessible.name: text
                    flat: true
                    Layout.preferredHeight: Theme.touchTarget
                    onClicked: root.view.cancelPassword()
                }
                Button {
                    objectName: "btnEnterPassword"
                    text: qsTr("Enter")
                    Accessible.name: text
                    highlighted: true
                    Layout.preferredHeight: Theme.touchTarget
                    onClicked: root.view.enterPassword(roomPassword.text)
                }
            }
        }
    }
    Connections {
        target: root.view
        function onPasswordPromptChanged() {
            if (root.view.passwordRoomName === "") {
                passwordPrompt.close()
            } else if (!passwordPrompt.opened) {
                roomPassword.text = ""
                passwordPrompt.open()
                roomPassword.forceActiveFocus()
            }
        }
    }
}
