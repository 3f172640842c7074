pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Smilies: the list with their pictures; a new one from a picture file and a code, the
// selected one's code changed, or removed.
ColumnLayout {
    id: root
    property EmoticonsView view
    spacing: 0
    ListView {
        objectName: "listEmoticons"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        model: root.view ? root.view.records : []
        currentIndex: root.view ? root.view.selectedIndex : -1
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: Theme.rowHeight
            highlighted: ListView.isCurrentItem
            onClicked: root.view.selectedIndex = row.index
            contentItem: RowLayout {
                Image { source: row.modelData.url; Layout.preferredWidth: 24; Layout.preferredHeight: 24; fillMode: Image.PreserveAspectFit }
                Label { text: row.modelData.code; color: Theme.text; Layout.fillWidth: true }
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }
    TextField {
        objectName: "TIemoticonText"
        Layout.fillWidth: true
        Layout.margins: Theme.spacing
        placeholderText: qsTr("Code, for example :)")
        text: root.view ? root.view.TIemoticonText : ""
        onTextEdited: root.view.TIemoticonText = text
    }
    FileChooserButton {
        objectName: "btnAddEmoticon"
        Layout.margins: Theme.spacing
        text: qsTr("Add with a picture…")
        filterName: qsTr("Pictures")
        patterns: "*.png *.gif *.jpg *.jpeg"
        onChosen: file => root.view.addFromFile(file.toString())
    }
    RowLayout {
        Layout.margins: Theme.spacing
        Button { text: qsTr("Change code"); enabled: root.view && root.view.selectedIndex >= 0; onClicked: root.view.changeSelected() }
        Button { text: qsTr("Remove"); flat: true; enabled: root.view && root.view.selectedIndex >= 0; onClicked: root.view.removeSelected() }
        Label { text: root.view ? root.view.status : ""; color: Theme.text }
    }
}
