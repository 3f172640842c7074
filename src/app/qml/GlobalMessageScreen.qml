pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The "adminMessage" state: a tabbed container holding the global message view.
Pane {
    id: root
    property GlobalMessageView view
    padding: 0
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TabBar {
            Layout.fillWidth: true
            TabButton { text: root.view ? root.view.title : "Global Message" }
        }
        ListView {
            objectName: "TAglobalMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 12
            clip: true
            spacing: 6
            model: root.view ? root.view.TAglobalMessage : null
            delegate: Text {
                id: line
                required property string html
                width: ListView.view.width
                text: line.html
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                font.pixelSize: 16
                onLinkActivated: (link) => { if (/^https?:/.test(link)) Qt.openUrlExternally(link) }
            }
        }
        Button {
            objectName: "btnGlobalBack"
            Layout.fillWidth: true
            Layout.margins: 12
            highlighted: true
            text: "Back"
            onClicked: root.view.back()
        }
    }
}
