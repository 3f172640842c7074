pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// A settings form drawn from its field list: check boxes, number and text inputs, text areas
// and secrets (never shown back, typed anew to replace).
ScrollView {
    id: root
    property OptionsForm view
    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        x: Theme.margin
        width: root.availableWidth - 2 * Theme.margin
        spacing: Theme.spacing

        Repeater {
            model: root.view ? root.view.fields : []
            delegate: ColumnLayout {
                id: field
                required property var modelData
                Layout.fillWidth: true
                spacing: 2
                readonly property string key: field.modelData.key
                readonly property string kind: field.modelData.kind
                readonly property var value: root.view ? root.view.values[field.key] : undefined
                OptionCheck {
                    objectName: field.key
                    visible: field.kind === "flag"
                    form: root.view
                    key: field.key
                    text: field.modelData.label
                }
                Label {
                    visible: field.kind !== "flag"
                    text: field.modelData.label
                    color: Theme.text
                    font.pixelSize: Theme.fontSmall
                }
                TextField {
                    objectName: field.key
                    visible: field.kind === "number" || field.kind === "text" || field.kind === "secret"
                    Layout.fillWidth: true
                    echoMode: field.kind === "secret" ? TextInput.Password : TextInput.Normal
                    inputMethodHints: field.kind === "number" ? Qt.ImhDigitsOnly : Qt.ImhNone
                    text: field.value !== undefined ? String(field.value) : ""
                    onTextEdited: root.view.setValue(field.key, text)
                }
                TextArea {
                    objectName: field.key
                    visible: field.kind === "longText"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 80
                    wrapMode: TextEdit.Wrap
                    text: field.value !== undefined ? String(field.value) : ""
                    onTextChanged: if (activeFocus) root.view.setValue(field.key, text)
                }
            }
        }
        RowLayout {
            Layout.topMargin: Theme.spacing
            Layout.bottomMargin: Theme.margin
            Button { objectName: "btnSaveForm"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
            Label { objectName: "formStatus"; text: root.view ? root.view.status : ""; color: Theme.text }
        }
    }
}
