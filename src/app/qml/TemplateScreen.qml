pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Dialogs
import Brivo

// The template editor: every value with a swatch (a tap opens the colour picker) and red, green
// and blue sliders for colours; the whole application previews each change. Save stores it as
// the site's template.
ColumnLayout {
    id: root
    property TemplateView view
    readonly property alias picker: picker
    spacing: 0

    function words(key) {
        const spaced = key.replace(/([a-z0-9])([A-Z])/g, "$1 $2").toLowerCase()
        return spaced.charAt(0).toUpperCase() + spaced.slice(1)
    }

    Flow {
        Layout.fillWidth: true
        Layout.margins: Theme.spacing
        spacing: Theme.spacing
        Button { objectName: "btnSaveTemplate"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
        Button { text: qsTr("Revert"); flat: true; enabled: root.view && root.view.modified; onClicked: root.view.revert() }
        Button { text: qsTr("Dark"); flat: true; onClicked: root.view.useDarkTemplate() }
    }
    Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.leftMargin: Theme.spacing }
    ListView {
        objectName: "templateEntries"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: root.view ? root.view.entries : []
        delegate: ColumnLayout {
            id: entry
            required property var modelData
            width: ListView.view.width - 2 * Theme.spacing
            x: Theme.spacing
            spacing: 0
            readonly property bool colour: entry.modelData.kind === "colour"
            readonly property int rgb: entry.colour ? entry.modelData.value : 0
            RowLayout {
                Layout.fillWidth: true
                Rectangle {
                    objectName: "swatch_" + entry.modelData.key
                    visible: entry.colour
                    Layout.preferredWidth: Theme.touchTarget
                    Layout.preferredHeight: Theme.touchTarget - Theme.spacing
                    color: entry.colour ? entry.modelData.hex : "transparent"
                    border.color: Theme.border
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("Pick the colour of %1").arg(entry.modelData.key)
                    TapHandler {
                        onTapped: {
                            picker.key = entry.modelData.key
                            picker.selectedColor = entry.modelData.hex
                            picker.open()
                        }
                    }
                }
                // The key in words ("commonChatPanelColor": "Common chat panel color"), wrapped
                // rather than cut; the key itself stays the swatch's name.
                Label {
                    objectName: "templateKey"
                    Layout.fillWidth: true
                    text: root.words(entry.modelData.key)
                    color: Theme.text
                    wrapMode: Text.Wrap
                }
                TextField {
                    Layout.preferredWidth: 110
                    Accessible.name: qsTr("Value of %1").arg(root.words(entry.modelData.key))
                    text: entry.colour ? entry.modelData.hex : String(entry.modelData.value)
                    onEditingFinished: root.view.setEntry(entry.modelData.key, text)
                }
            }
            Repeater {
                model: entry.colour ? [16, 8, 0] : []
                delegate: RowLayout {
                    id: channel
                    required property int modelData
                    readonly property string name: channel.modelData === 16 ? qsTr("Red") : channel.modelData === 8 ? qsTr("Green") : qsTr("Blue")
                    Layout.fillWidth: true
                    Label {
                        objectName: "templateChannelLabel"
                        text: channel.name
                        color: Theme.text
                        Layout.preferredWidth: 56
                    }
                    Slider {
                        Layout.fillWidth: true
                        from: 0
                        to: 255
                        stepSize: 1
                        Accessible.name: qsTr("%1 of %2").arg(channel.name).arg(root.words(entry.modelData.key))
                        value: (entry.rgb >> channel.modelData) & 255
                        onMoved: root.view.setEntry(entry.modelData.key,
                                                    (entry.rgb & ~(255 << channel.modelData)) | (Math.round(value) << channel.modelData))
                    }
                    Label {
                        text: (entry.rgb >> channel.modelData) & 255
                        color: Theme.textMuted
                        Layout.preferredWidth: 32
                        horizontalAlignment: Text.AlignRight
                    }
                }
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }

    ColorDialog {
        id: picker
        objectName: "templateColorPicker"
        property string key
        title: key
        onAccepted: root.view.setEntry(picker.key, picker.selectedColor.toString())
    }
}
