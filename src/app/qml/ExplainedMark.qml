import QtQuick
import QtQuick.Controls
import Brivo

// A mark that says what it means: on hover, and on a tap when tapping it does nothing else, in
// a tip over it; screen readers read the same words.
Item {
    id: root
    required property string explanation
    // False for marks whose tap acts (their handler is given to `tapped`).
    property bool tapExplains: true
    signal tapped()
    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget
    Accessible.name: explanation
    Accessible.role: tapExplains ? Accessible.StaticText : Accessible.Button

    ToolTip {
        id: tip
        objectName: "markTip"
        text: root.explanation
        visible: area.containsMouse
        timeout: area.containsMouse ? -1 : 3000
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            if (root.tapExplains)
                tip.open()
            else
                root.tapped()
        }
    }
}
