import QtQuick
import QtQuick.Controls
import QtMultimedia
import Brivo

// One webcam in the room's webcam area: the picture, the user's name, a mark while his sound is
// not heard and a ring while he speaks. A tap enlarges it (again: back to the grid); its buttons
// pop it out into a floating window or close it.
Rectangle {
    id: root
    required property VideoView view
    required property bool enlarged
    property int row: -1
    objectName: "videoTile"
    color: "black"
    radius: Theme.radius
    border.width: root.view.speaking ? 3 : 1
    border.color: root.view.speaking ? Theme.speaking : Theme.border
    Accessible.role: Accessible.Graphic
    Accessible.name: root.view.speaking ? qsTr("%1, speaking").arg(root.view.title) : root.view.title

    Item {
        id: area
        objectName: "videoArea"
        anchors.fill: parent
        anchors.margins: 3
        clip: true
        VideoOutput {
            id: output
            objectName: "videoOutput"
            anchors.centerIn: parent
            width: root.view.videoRotation === 90 ? area.height : area.width
            height: root.view.videoRotation === 90 ? area.width : area.height
            rotation: root.view.videoRotation
            fillMode: VideoOutput.PreserveAspectCrop
        }
        TapHandler {
            onTapped: VideoTiles.toggleEnlarged(root.row)
        }
    }

    // A stalled picture, or a publisher who left (the tile closes unless he is back soon).
    Label {
        objectName: "videoPausedSign"
        anchors.centerIn: parent
        visible: root.view.paused || root.view.left
        text: root.view.left ? qsTr("left") : qsTr("paused")
        color: "white"
        font.pixelSize: Theme.fontSmall
        padding: 4
        background: Rectangle { color: "#a0000000"; radius: Theme.radius }
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 4
        spacing: 4
        Label {
            objectName: "videoTileMuted"
            visible: root.view.muted
            text: qsTr("muted")
            color: "white"
            font.pixelSize: Theme.fontSmall
            padding: 2
            background: Rectangle { color: Theme.error; radius: Theme.radius }
            Accessible.name: qsTr("%1's sound is off").arg(root.view.title)
        }
        Label {
            objectName: "videoTileName"
            width: Math.min(implicitWidth, parent.width - (root.view.muted ? 60 : 0))
            text: root.view.ownCamera ? qsTr("You") : root.view.title
            color: "white"
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
            padding: 2
            background: Rectangle { color: "#a0000000"; radius: Theme.radius }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 2
        layoutDirection: Qt.RightToLeft
        TileButton {
            objectName: "videoCloseButton"
            visible: root.view.showCloseButton
            text: "\u00d7"
            Accessible.name: qsTr("Close the webcam of %1").arg(root.view.title)
            onClicked: root.view.close()
        }
        TileButton {
            objectName: "videoPopOutButton"
            visible: root.width >= 3 * width
            text: "\u21f1"
            Accessible.name: qsTr("Show %1 in a window of its own").arg(root.view.title)
            onClicked: VideoTiles.setFloating(root.row, true)
        }
    }

    component TileButton: ToolButton {
        width: 36
        height: 36
        palette.buttonText: "white"
        font.pixelSize: Theme.fontLabel
        background: Rectangle { color: "#80000000"; radius: 18 }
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
