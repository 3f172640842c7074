pragma ComponentBehavior: Bound
import QtQuick
import Brivo

// The webcams the user popped out of the room's webcam area, each in a movable window.
Item {
    id: root
    Repeater {
        model: VideoTiles
        delegate: VideoWindow {
            required property int index
            required property bool floating
            visible: floating
            width: Math.min(320, root.width / 2)
            height: width * 0.75
            x: Math.max(0, root.width - width - Theme.spacing - 24 * index)
            y: Theme.headerHeight + Theme.touchTarget + 24 * index
            onDock: VideoTiles.setFloating(index, false)
        }
    }
}
