import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A check box of a settings form: as wide as the form, its label wrapped rather than pushing
// the form past a phone's width.
CheckBox {
    id: root
    Layout.fillWidth: true
    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        font: root.font
        color: root.palette.windowText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
