import QtQuick
import QtQuick.Controls
import Brivo

// The eye inside a password field: a tap shows what was typed, another hides it again.
ToolButton {
    id: root
    objectName: "btnShowPassword"
    checkable: true
    implicitWidth: Theme.touchTarget
    implicitHeight: Theme.touchTarget
    focusPolicy: Qt.NoFocus // the field keeps the focus, so Enter still logs in
    Accessible.name: checked ? qsTr("Hide the password") : qsTr("Show the password")
    ToolTip.visible: hovered
    ToolTip.text: Accessible.name
    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: 22
            height: 12
            radius: 6
            color: "transparent"
            border.color: Theme.textStrong
            border.width: 2
            Rectangle { anchors.centerIn: parent; width: 6; height: 6; radius: 3; color: Theme.textStrong }
        }
        // Crossed out while the text is shown: the next tap hides it.
        Rectangle {
            visible: root.checked
            anchors.centerIn: parent
            width: 26
            height: 2
            rotation: -35
            color: Theme.textStrong
        }
    }
}
