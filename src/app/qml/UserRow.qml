import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// One online-user row: avatar, group icon, nickname and status, marks, and the row's actions.
ItemDelegate {
    id: root
    property alias chatClient: renderer.chatClient
    property alias type: renderer.type
    width: ListView.view ? ListView.view.width : 300
    height: renderer.rowHeight
    padding: 4
    onClicked: renderer.select()
    // Set by the avatar image: contentItem is deferred, so nothing inside it carries an id.
    property bool avatarReady: false

    UsersOnlineRenderer { id: renderer }
    OnlineUserMicrophone { id: mic; chatClient: renderer.chatClient }

    contentItem: RowLayout {
        spacing: 6
        Rectangle {
            objectName: "imageAvatar"
            Layout.preferredWidth: renderer.avatarSize
            Layout.preferredHeight: renderer.avatarSize
            radius: 4
            color: "#cbd5e0"
            clip: true
            Text {
                anchors.centerIn: parent
                visible: !root.avatarReady
                text: renderer.nickname.length > 0 ? renderer.nickname.charAt(0).toUpperCase() : "?"
                font.bold: true
                color: "#2d3748"
            }
            Image {
                anchors.fill: parent
                onStatusChanged: root.avatarReady = status === Image.Ready
                source: renderer.avatarUrl
                fillMode: Image.PreserveAspectCrop
            }
        }
        Image {
            objectName: "imageGroup"
            visible: renderer.groupIconUrl !== "" && status === Image.Ready
            Layout.preferredWidth: visible ? renderer.avatarSize : 0
            Layout.preferredHeight: renderer.avatarSize
            source: renderer.groupIconUrl
            fillMode: Image.PreserveAspectFit
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "labelNickName"
                Layout.fillWidth: true
                text: renderer.nickname
                font.bold: renderer.isLocalClient
                elide: Text.ElideRight
            }
            Label {
                objectName: "labelStatus"
                visible: text !== ""
                Layout.fillWidth: true
                text: renderer.status
                font.pixelSize: 11
                color: "#718096"
                elide: Text.ElideRight
            }
            Label {
                objectName: "labelMoodStatus"
                visible: text !== ""
                text: renderer.mood
                font.pixelSize: 11
                color: "#718096"
            }
            Label {
                objectName: "labelMoodStatusTime"
                visible: text !== ""
                text: renderer.localTime
                font.pixelSize: 11
                color: "#718096"
            }
        }
        // Built-in marks, drawn rather than loaded.
        Rectangle {
            objectName: "imageVideo"
            visible: renderer.webcamVisible
            Layout.preferredWidth: visible ? 22 : 0
            height: 14
            radius: 3
            color: "#2b7bd6"
            Rectangle { x: 15; y: 3; width: 6; height: 8; color: "#2b7bd6"; rotation: 45 }
            MouseArea { anchors.fill: parent; onClicked: renderer.webcamTapped() }
        }
        Rectangle {
            objectName: "imageEye"
            visible: renderer.watcher
            Layout.preferredWidth: visible ? 18 : 0
            height: 10
            radius: 5
            border.color: "#2d3748"
            Rectangle { anchors.centerIn: parent; width: 5; height: 5; radius: 2.5; color: "#2d3748" }
        }
        Item {
            objectName: "onlineUserMicrophone"
            visible: mic.state !== ""
            Layout.preferredWidth: visible ? 23 : 0
            Layout.preferredHeight: 20
            Rectangle {
                objectName: mic.state === "micSpeak" ? "imageMicSpeak" : mic.state === "micOn" ? "imageMicOn" : "imageMicOff"
                anchors.centerIn: parent
                width: 8
                height: 14
                radius: 4
                color: mic.state === "micSpeak" ? "#38a169" : mic.state === "micOn" ? "#2b7bd6" : "#a0aec0"
            }
            MouseArea { anchors.fill: parent; onClicked: mic.toggle() }
        }
        ToolButton {
            objectName: "imageDelete"
            visible: renderer.showDelete
            text: "✕"
            onClicked: renderer.deleteTapped()
        }
    }
}
