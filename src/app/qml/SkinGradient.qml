import QtQuick

// A panel filled as the appearance template describes it: a linear gradient whose direction is
// `rotation` in degrees (90: top to bottom) with color1 at the start, color2 at `ratio` and
// color3 at the end. A rotation that is not a number counts as 90, a ratio as 0.7.
// `fill` takes all five from one of Theme's panel fills.
Item {
    id: root
    property var fill: null
    property real rotation: fill ? fill.rotation : 90
    property real ratio: fill ? fill.ratio : 0.7
    property color color1: fill ? fill.color1 : "white"
    property color color2: fill ? fill.color2 : color1
    property color color3: fill ? fill.color3 : color1
    readonly property real angle: isNaN(rotation) ? 90 : rotation
    readonly property real stop: isNaN(ratio) ? 0.7 : Math.max(0, Math.min(1, ratio))
    clip: true

    Rectangle {
        // A vertical gradient turned about the centre, large enough to cover the panel whatever the angle.
        anchors.centerIn: parent
        width: Math.hypot(root.width, root.height)
        height: width
        rotation: root.angle - 90
        gradient: Gradient {
            GradientStop { position: 0; color: root.color1 }
            GradientStop { position: root.stop; color: root.color2 }
            GradientStop { position: 1; color: root.color3 }
        }
    }
}
