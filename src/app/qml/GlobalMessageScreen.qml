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
            TabButton { text: root.view ? root.view.title : qsTr("Global Message") }
        }
        ListView {
            objectName: "TAglobalMessage"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.margin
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
                font.pixelSize: Theme.fontLabel
                onLinkActivated: (link) => { if (/^https?:/.test(link)) Qt.openUrlExternally(link) }
            }
        }
        Button {
            objectName: "btnGlobalBack"
            Layout.preferredHeight: Theme.touchTarget
            Layout.fillWidth: true
            Layout.margins: Theme.margin
            highlighted: true
            text: qsTr("Back")
            onClicked: root.view.back()
        }
    }
}
