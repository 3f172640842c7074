import QtQuick
import Brivo
import QtQuick.Controls
import QtQuick.Layouts

// The private chat container; the conversation itself is drawn here once private chats exist.
Pane {
    id: root
    property string title
    signal closed()
    ColumnLayout {
        anchors.fill: parent
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "privateChatTitle"
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: Theme.fontTitle
                font.bold: true
                elide: Text.ElideRight
            }
            Button { objectName: "btnClosePrivate"; text: qsTr("Close"); Layout.preferredHeight: Theme.touchTarget; flat: true; onClicked: root.closed() }
        }
        Label {
            objectName: "privateNavigator"
            Layout.fillWidth: true
            Layout.fillHeight: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: Theme.textMuted
            text: qsTr("Private conversations open here.")
        }
    }
}
