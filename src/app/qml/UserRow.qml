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
    height: Math.max(renderer.rowHeight, Theme.rowHeight)
    padding: 4
    // Rows lie on the user list's gradient; a touch or a hover takes the list's rollover colour.
    background: Rectangle { color: root.down || root.hovered ? Theme.userListHover : "transparent" }
    onClicked: renderer.select()
    // A finger held on the row (or a long mouse press) opens the user's menu.
    onPressAndHold: if (renderer.volumeAdjustable) userMenu.open()
    // Set by the avatar image: contentItem is deferred, so nothing inside it carries an id.
    property bool avatarReady: false

    UsersOnlineRenderer { id: renderer }
    OnlineUserMicrophone { id: mic; chatClient: renderer.chatClient }

    Menu {
        id: userMenu
        objectName: "userMenu"
        y: root.height / 2
        Label {
            objectName: "labelUserVolume"
            padding: 8
            text: qsTr("Volume of %1: %2 %").arg(renderer.nickname).arg(renderer.volume)
        }
        Slider {
            objectName: "sliderUserVolume"
            width: 240
            implicitHeight: Theme.touchTarget
            from: 0; to: 200; stepSize: 10; snapMode: Slider.SnapAlways
            value: renderer.volume
            Accessible.name: qsTr("Volume of %1").arg(renderer.nickname)
            onMoved: renderer.volume = Math.round(value)
        }
        MenuItem {
            objectName: "menuUserVolumeReset"
            text: qsTr("Normal volume")
            enabled: renderer.volume !== 100
            onTriggered: renderer.volume = 100
        }
    }

    contentItem: RowLayout {
        spacing: 6
        Rectangle {
            objectName: "imageAvatar"
            Layout.preferredWidth: renderer.avatarSize
            Layout.preferredHeight: renderer.avatarSize
            // An absent buddy is drawn faded, his status saying "Offline".
            opacity: renderer.online ? 1 : 0.4
            radius: 4
            color: Theme.border
            clip: true
            Text {
                anchors.centerIn: parent
                visible: !root.avatarReady
                text: renderer.nickname.length > 0 ? renderer.nickname.charAt(0).toUpperCase() : "?"
                font.bold: true
                color: Theme.textStrong
            }
            Image {
                anchors.fill: parent
                onStatusChanged: root.avatarReady = status === Image.Ready
                source: renderer.avatarUrl
                fillMode: Image.PreserveAspectCrop
            }
            // A video avatar: looped without sound.
            SuperImageView {
                objectName: "videoAvatar"
                anchors.fill: parent
                visible: moving
                showPictures: false // the image above draws them, cropped
                image: renderer.avatarImage
                onReadyChanged: if (moving) root.avatarReady = ready
            }
            // Drawn over the picture so that an avatar covers no part of it.
            Rectangle {
                objectName: "speakingRing"
                anchors.fill: parent
                visible: renderer.speaking
                color: "transparent"
                radius: parent.radius
                border.width: 2
                border.color: Theme.speaking
            }
        }
        Image {
            objectName: "imageGroup"
            visible: renderer.groupIconUrl !== "" && status === Image.Ready
            Layout.preferredWidth: visible ? renderer.avatarSize : 0
            Layout.preferredHeight: renderer.avatarSize
            source: renderer.groupIconUrl
            fillMode: Image.PreserveAspectFit
            ExplainedMark {
                anchors.fill: parent
                explanation: qsTr("Group: %1").arg(renderer.groupName)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                objectName: "labelNickName"
                Layout.fillWidth: true
                text: renderer.nickname
                font.bold: renderer.isLocalClient
                color: renderer.online ? Theme.text : Theme.textFaint
                elide: Text.ElideRight
            }
            Label {
                objectName: "labelStatus"
                visible: text !== ""
                Layout.fillWidth: true
                text: renderer.status
                font.pixelSize: Theme.fontSmall
                color: Theme.textFaint
                elide: Text.ElideRight
            }
            Label {
                objectName: "labelMoodStatus"
                visible: text !== ""
                text: renderer.mood
                font.pixelSize: Theme.fontSmall
                color: Theme.textFaint
            }
            Label {
                objectName: "labelMoodStatusTime"
                visible: text !== ""
                text: renderer.localTime
                font.pixelSize: Theme.fontSmall
                color: Theme.textFaint
            }
        }
        // Built-in marks, drawn rather than loaded; the tappable ones in a full touch target.
        ExplainedMark {
            objectName: "imageVideo"
            visible: renderer.webcamVisible
            Layout.preferredWidth: visible ? Theme.touchTarget : 0
            Layout.preferredHeight: Theme.touchTarget
            explanation: qsTr("Watch the webcam of %1").arg(renderer.nickname)
            tapExplains: false
            onTapped: renderer.webcamTapped()
            Rectangle {
                anchors.centerIn: parent
                width: Theme.markWidth
                height: Theme.markHeight
                radius: 3
                color: Theme.accent
                Rectangle { x: 15; y: 3; width: 6; height: 8; color: Theme.accent; rotation: 45 }
            }
        }
        // A tap says what the eye means: in a full touch target, not on its 18 px.
        ExplainedMark {
            objectName: "imageEye"
            visible: renderer.watcher
            Layout.preferredWidth: visible ? Theme.touchTarget : 0
            Layout.preferredHeight: Theme.touchTarget
            explanation: qsTr("%1 is watching your webcam").arg(renderer.nickname)
            Rectangle {
                anchors.centerIn: parent
                width: 18
                height: 10
                radius: 5
                border.color: Theme.textStrong
                color: "transparent"
                Rectangle { anchors.centerIn: parent; width: 5; height: 5; radius: 2.5; color: Theme.textStrong }
            }
        }
        ExplainedMark {
            objectName: "onlineUserMicrophone"
            visible: mic.state !== ""
            Layout.preferredWidth: visible ? Theme.touchTarget : 0
            Layout.preferredHeight: Theme.touchTarget
            explanation: mic.state === "micOff" ? qsTr("Listen to %1").arg(renderer.nickname) : qsTr("Stop listening to %1").arg(renderer.nickname)
            tapExplains: false
            onTapped: mic.toggle()
            Rectangle {
                objectName: mic.state === "micSpeak" ? "imageMicSpeak" : mic.state === "micOn" ? "imageMicOn" : "imageMicOff"
                anchors.centerIn: parent
                width: 8
                height: Theme.markHeight
                radius: 4
                color: mic.state === "micSpeak" ? Theme.success : mic.state === "micOn" ? Theme.accent : Theme.micOff
            }
        }
        ToolButton {
            objectName: "imageDelete"
            visible: renderer.showDelete
            implicitWidth: Theme.touchTarget
            implicitHeight: Theme.touchTarget
            text: "✕"
            Accessible.name: qsTr("Remove %1").arg(renderer.nickname)
            onClicked: renderer.deleteTapped()
        }
    }
}
