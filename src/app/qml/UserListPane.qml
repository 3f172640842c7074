pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// One user list: Users Online, Your Buddies or Blocked.
Pane {
    id: root
    property UserListScreen screen
    padding: 0
    background: SkinGradient { fill: Theme.userListFill }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            Layout.margins: Theme.spacing
            text: root.screen ? root.screen.title : ""
            font.pixelSize: Theme.fontLabel
            font.bold: true
            color: Theme.text
        }
        ListView {
            objectName: "users"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.screen ? root.screen.userList : null
            delegate: UserRow {
                id: row
                required property var model
                chatClient: row.model.chatClient
                type: root.screen ? root.screen.rowType : "normal"
            }
            ScrollBar.vertical: ScrollBar {}
            Label {
                anchors.centerIn: parent
                visible: parent.count === 0
                text: qsTr("Nobody here yet")
                color: Theme.placeholder
            }
        }
    }
}
