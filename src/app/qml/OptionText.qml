import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// A labelled text input standing for a site option of a settings form.
ColumnLayout {
    id: root
    property OptionsForm form
    property string key
    property alias label: caption.text
    property alias field: input
    property bool numeric: false
    spacing: 2
    Label { id: caption; color: Theme.text; font.pixelSize: 12 }
    TextField {
        id: input
        objectName: root.objectName + "Input"
        Layout.fillWidth: true
        inputMethodHints: root.numeric ? Qt.ImhDigitsOnly : Qt.ImhNone
        text: root.form && root.form.values[root.key] !== undefined ? String(root.form.values[root.key]) : ""
        onTextEdited: root.form.setValue(root.key, text)
    }
}
