pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The Avatars list: the room's users as tiles.
Pane {
    id: root
    property AvatarsView view
    padding: 0
    background: SkinGradient { fill: Theme.userListFill }
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            Layout.margins: Theme.spacing
            text: root.view ? root.view.title : ""
            font.pixelSize: Theme.fontLabel
            font.bold: true
            color: Theme.text
        }
        GridView {
            objectName: "users"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: 96
            cellHeight: 108
            model: root.view ? root.view.userList : null
            delegate: ItemDelegate {
                id: cell
                required property int index
                required property var model
                width: 92
                height: 104
                onClicked: root.view.selectedIndex = cell.index
                // Each tile is a small user information panel.
                background: SkinGradient { fill: Theme.userInfoFill }
                readonly property QtObject chatClient: cell.model.chatClient
                AvatarUserListItemRenderer { id: tile; chatClient: cell.chatClient }
                Column {
                    anchors.centerIn: parent
                    spacing: Theme.spacingSmall
                    Rectangle {
                        objectName: "imageAvatar"
                        width: 64
                        height: 64
                        radius: 6
                        color: Theme.border
                        anchors.horizontalCenter: parent.horizontalCenter
                        Text {
                            anchors.centerIn: parent
                            text: tile.labelNickname.length > 0 ? tile.labelNickname.charAt(0).toUpperCase() : "?"
                            font.pixelSize: Theme.fontBanner
                            color: Theme.textStrong
                        }
                        Image { anchors.fill: parent; source: tile.avatarUrl; fillMode: Image.PreserveAspectCrop }
                        Rectangle {
                            objectName: "imageWebcam"
                            visible: tile.webcam
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            width: 16; height: 10; radius: 2
                            color: Theme.accent
                            Accessible.name: qsTr("The webcam of %1 is on").arg(tile.labelNickname)
                        }
                        Rectangle {
                            objectName: "speakingRing"
                            anchors.fill: parent
                            visible: tile.speaking
                            color: "transparent"
                            radius: parent.radius
                            border.width: 3
                            border.color: Theme.speaking
                        }
                    }
                    Label {
                        objectName: "labelNickname"
                        width: 88
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        color: Theme.text
                        text: tile.labelNickname
                    }
                }
            }
        }
    }
}
