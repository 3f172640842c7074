import QtQuick
import QtQuick.Controls
import Brivo

// A tab whose selected state reads at a glance: filled with the accent colour, the others plain.
TabButton {
    id: control
    implicitHeight: Theme.touchTarget
    Accessible.name: text
    contentItem: Text {
        text: control.text
        font: control.font
        color: control.checked ? Theme.tabSelectedText : Theme.tabIdleText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        color: control.checked ? Theme.tabSelected : Theme.tabIdle
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.border
        }
    }
}
