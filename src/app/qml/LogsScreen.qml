import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The moderation log, newest first, paged.
ColumnLayout {
    id: root
    property LogsView view
    spacing: 0
    RecordList { objectName: "listLogs"; form: root.view; Layout.fillWidth: true; Layout.fillHeight: true }
    RowLayout {
        Layout.margins: Theme.spacing
        Button { text: qsTr("Newer"); enabled: root.view && root.view.page > 0; onClicked: root.view.newer() }
        Label { text: root.view ? qsTr("Page %1").arg(root.view.page + 1) : ""; color: Theme.text }
        Button { text: qsTr("Older"); onClicked: root.view.older() }
        Label { text: root.view ? root.view.status : ""; color: Theme.text }
    }
}
