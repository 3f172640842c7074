import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Banned users and addresses, with unban for the selected entry.
ColumnLayout {
    id: root
    property BannedViews view
    spacing: 0
    RecordList { objectName: "listBanned"; form: root.view; Layout.fillWidth: true; Layout.fillHeight: true }
    Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.margins: Theme.spacing }
    RowLayout {
        Layout.margins: Theme.spacing
        Button {
            objectName: "btnUnban"
            text: qsTr("Unban")
            enabled: root.view && root.view.selectedIndex >= 0
            onClicked: root.view.unbanSelected()
        }
        Button { text: qsTr("Refresh"); flat: true; onClicked: root.view.load() }
    }
}
