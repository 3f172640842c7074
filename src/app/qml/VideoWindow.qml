import QtQuick
import QtQuick.Controls
import QtMultimedia
import Brivo

// A webcam popped out of the room's webcam area into a movable window. Its centre follows the
// finger while pressed; the close button and the title label close it, the dock button puts it
// back among the tiles.
Rectangle {
    id: root
    required property VideoView view
    signal dock()
    color: "black"
    border.color: Theme.border
    objectName: "videoWindow"

    Item {
        id: uic
        objectName: "videoArea"
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.centerIn: parent
            // Turned a quarter, the surface swaps its sides to keep filling the area.
            width: root.view.videoRotation === 90 ? uic.height : uic.width
            height: root.view.videoRotation === 90 ? uic.width : uic.height
            rotation: root.view.videoRotation
            fillMode: VideoOutput.PreserveAspectCrop
        }
    }

    Label {
        objectName: "videoPausedSign"
        anchors.centerIn: parent
        visible: root.view.paused || root.view.left
        text: root.view.left ? qsTr("left") : qsTr("paused")
        color: "white"
        font.pixelSize: Theme.fontSmall
        background: Rectangle { color: "#a0000000" }
    }

    MouseArea {
        anchors.fill: parent
        onPositionChanged: mouse => {
            const shift = root.view.moveOffset(Qt.point(mouse.x, mouse.y), root.width, root.height)
            root.x += shift.x
            root.y += shift.y
        }
    }

    Label {
        objectName: "videoTitle"
        anchors.left: parent.left
        anchors.right: closeButton.visible ? closeButton.left : parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 2
        text: root.view.title
        color: "white"
        font.pixelSize: Theme.fontSmall
        elide: Text.ElideRight
        background: Rectangle { color: "#80000000" }
        TapHandler { onTapped: root.view.close() }
    }
    ToolButton {
        id: closeButton
        objectName: "videoCloseButton"
        anchors.right: parent.right
        anchors.top: parent.top
        width: 40
        height: 40
        visible: root.view.showCloseButton
        text: "\u00d7"
        palette.buttonText: "white"
        Accessible.name: qsTr("Close video")
        onClicked: root.view.close()
    }

    ToolButton {
        objectName: "videoDockButton"
        anchors.right: closeButton.visible ? closeButton.left : parent.right
        anchors.top: parent.top
        width: 40
        height: 40
        text: "\u21f2"
        palette.buttonText: "white"
        Accessible.name: qsTr("Back among the webcams")
        onClicked: root.dock()
    }

    // One surface shows the view at a time: the tile, or its window while popped out.
    function claim() {
        if (root.visible)
            root.view.videoSink = output.videoSink
    }
    onVisibleChanged: claim()
    Component.onCompleted: {
        root.view.setDeviceOrientation(Screen.orientation)
        claim()
    }
    Connections {
        target: root.Screen
        function onOrientationChanged() { root.view.setDeviceOrientation(root.Screen.orientation) }
    }
}
