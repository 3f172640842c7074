import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The call panel: whom the call is with, its state, accept and dismiss for an incoming call, the
// elapsed time of a running one.
Pane {
    id: root
    property CallDisplay display
    property PrivateChatView view
    readonly property string panelState: display ? display.currentState : "disabled"

    ColumnLayout {
        anchors.fill: parent
        spacing: 10
        Item { Layout.fillHeight: true }
        Image {
            objectName: "callAvatar"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: root.display ? root.display.pictureSize : 90
            Layout.preferredHeight: root.display ? root.display.pictureSize : 90
            fillMode: Image.PreserveAspectFit
            source: root.display && root.display.clientTo ? root.display.clientTo.mediumAvatarUrl : ""
        }
        Label {
            objectName: "callPartner"
            Layout.alignment: Qt.AlignHCenter
            font.pixelSize: Theme.fontTitle
            font.bold: true
            text: root.display && root.display.clientTo ? root.display.clientTo.nicknameCensored : ""
        }
        Label {
            objectName: "callStatus"
            Layout.alignment: Qt.AlignHCenter
            color: Theme.textMuted
            text: root.panelState === "waitingRemoteResponse" ? qsTr("Calling...")
                : root.panelState === "waitingLocalResponse" ? "Incoming voice call"
                : root.panelState === "inProgress" ? "In call" : ""
        }
        Label {
            objectName: "callTime"
            Layout.alignment: Qt.AlignHCenter
            visible: root.panelState === "inProgress"
            font.pixelSize: Theme.fontClock
            font.family: "monospace"
            text: root.display ? root.display.timeString : "00:00"
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 16
            Button {
                objectName: "acceptButton"
                visible: root.panelState === "waitingLocalResponse"
                text: qsTr("Accept")
                highlighted: true
                Accessible.name: text
                onClicked: root.display.accept()
            }
            Button {
                objectName: "dismissButton"
                visible: root.panelState === "waitingLocalResponse"
                text: qsTr("Dismiss")
                Accessible.name: text
                onClicked: root.display.dismiss()
            }
            Button {
                objectName: "endCallButton"
                visible: root.panelState === "waitingRemoteResponse" || root.panelState === "inProgress"
                text: qsTr("End call")
                Accessible.name: text
                onClicked: root.view.buttonEndCall()
            }
            Button {
                objectName: "buttonMuteMic"
                visible: root.panelState === "inProgress"
                text: root.display && root.display.microphoneMuted ? qsTr("Unmute") : qsTr("Mute")
                highlighted: root.display ? root.display.microphoneMuted : false
                Accessible.name: text
                onClicked: root.display.toggleMute()
            }
            Button {
                objectName: "buttonShowChat"
                visible: root.panelState !== "disabled"
                text: qsTr("Show chat")
                flat: true
                Accessible.name: text
                onClicked: root.view.buttonShowChat()
            }
        }
        Item { Layout.fillHeight: true }
    }
}
