import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// User management: search, then move the selected user to a group or delete him.
ColumnLayout {
    id: root
    property UsersView view
    spacing: 0
    RowLayout {
        Layout.margins: Theme.spacing
        TextField {
            objectName: "TIuser"
            Layout.fillWidth: true
            placeholderText: qsTr("Name")
            text: root.view ? root.view.TIuser : ""
            onTextEdited: root.view.TIuser = text
            onAccepted: root.view.search()
        }
        Button { objectName: "btnSearchUser"; text: qsTr("Search"); onClicked: root.view.search() }
    }
    RecordList { objectName: "listUsers"; form: root.view; Layout.fillWidth: true; Layout.fillHeight: true }
    Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.margins: Theme.spacing }
    RowLayout {
        Layout.margins: Theme.spacing
        ComboBox { id: groupChoice; objectName: "listGroups"; Layout.fillWidth: true; model: root.view ? root.view.groupNames : [] }
        Button {
            text: qsTr("Move")
            enabled: root.view && root.view.selectedIndex >= 0
            onClicked: root.view.moveSelectedTo(groupChoice.currentText)
        }
        Button {
            text: qsTr("Delete")
            enabled: root.view && root.view.selectedIndex >= 0
            onClicked: root.view.deleteSelected()
        }
    }
}
