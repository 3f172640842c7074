pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Brivo

// The records of a list screen (bans, users, log entries), each as its "text", one selectable.
ListView {
    id: root
    property RecordListForm form
    clip: true
    model: root.form ? root.form.records : []
    currentIndex: root.form ? root.form.selectedIndex : -1
    delegate: ItemDelegate {
        id: row
        required property var modelData
        required property int index
        width: ListView.view.width
        height: Theme.rowHeight
        highlighted: ListView.isCurrentItem
        text: row.modelData.text
        onClicked: root.form.selectedIndex = row.index
    }
    ScrollBar.vertical: ScrollBar {}
}
