pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Chat options: voice and video, message limits, notice templates and the bad words; the bad
// words' add button gives way to the entry row in "newBad".
ScrollView {
    id: root
    property ChatOptionsView view
    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        x: 12
        width: root.availableWidth - 24
        spacing: 6

        OptionCheck { objectName: "CBenableVoiceChat"; form: root.view; key: "voice"; text: qsTr("Voice chat") }
        OptionCheck { objectName: "CBenableVideoChat"; form: root.view; key: "video"; text: qsTr("Video chat") }
        OptionCheck {
            objectName: "CBglobalMessageLimit"; form: root.view; key: "isGlobalChatMessagesLimitEnabled"
            text: qsTr("Limit the room text")
        }
        OptionText {
            objectName: "TIglobalLimit"; form: root.view; key: "globalChatMessagesLimit"; numeric: true
            label: qsTr("Messages kept in the room text"); Layout.fillWidth: true
        }
        OptionCheck {
            objectName: "CBprivateMessageLimit"; form: root.view; key: "isPrivateChatMessagesLimitEnabled"
            text: qsTr("Limit private conversations")
        }
        OptionText {
            objectName: "TIprivateLimit"; form: root.view; key: "privateChatMessagesLimit"; numeric: true
            label: qsTr("Messages kept in a private conversation"); Layout.fillWidth: true
        }
        OptionText {
            objectName: "TIenterRoom"; form: root.view; key: "message_enter_room"
            label: qsTr("Notice when a user enters (%username%)"); Layout.fillWidth: true
        }
        OptionText {
            objectName: "TIleaveRoom"; form: root.view; key: "message_leave_room"
            label: qsTr("Notice when a user leaves"); Layout.fillWidth: true
        }
        OptionText {
            objectName: "TItimedOut"; form: root.view; key: "message_timedout"
            label: qsTr("Notice when a user times out"); Layout.fillWidth: true
        }

        Label { text: qsTr("Bad words"); font.bold: true; color: Theme.text; Layout.topMargin: 6 }
        ListView {
            objectName: "listWords"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(48, Math.min(count, 5) * 40)
            clip: true
            model: root.view ? root.view.badWords : []
            delegate: ItemDelegate {
                id: word
                required property string modelData
                required property int index
                width: ListView.view.width
                height: 40
                text: word.modelData
                Button {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    flat: true
                    text: qsTr("Remove")
                    onClicked: root.view.removeBad(word.index)
                }
            }
        }
        Button {
            objectName: "btnAddBad"
            visible: root.view && root.view.currentState === "normal"
            text: qsTr("Add a word")
            onClicked: root.view.addBad()
        }
        RowLayout {
            objectName: "newBadRow"
            visible: root.view && root.view.currentState === "newBad"
            Layout.fillWidth: true
            TextField {
                objectName: "TInewBad"
                Layout.fillWidth: true
                text: root.view ? root.view.newBad : ""
                onTextEdited: root.view.newBad = text
            }
            Button { objectName: "btnConfirmBad"; text: qsTr("Add"); onClicked: root.view.confirmBad() }
            Button { objectName: "btnCancelBad"; text: qsTr("Cancel"); flat: true; onClicked: root.view.cancelBad() }
        }

        RowLayout {
            Layout.topMargin: 8
            Layout.bottomMargin: 12
            Button { objectName: "btnSaveChatOptions"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
            Label { objectName: "chatOptionsStatus"; text: root.view ? root.view.status : ""; color: Theme.text }
        }
    }
}
