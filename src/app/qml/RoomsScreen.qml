pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The rooms list ("rooms") and the new-room form ("create").
Pane {
    id: root
    property RoomsView view
    padding: 0

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.view && root.view.currentState === "rooms"
        ListView {
            objectName: "listRooms"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.view ? root.view.listRooms : null
            currentIndex: root.view ? root.view.selectedIndex : -1
            delegate: ItemDelegate {
                id: roomRow
                required property int index
                required property var model
                width: ListView.view.width
                height: 36
                highlighted: ListView.isCurrentItem
                text: roomRow.model.chatRoom && roomRow.model.chatRoom.listCaption !== undefined
                      ? roomRow.model.chatRoom.listCaption : roomRow.model.name
                onClicked: root.view.selectedIndex = roomRow.index
            }
            ScrollBar.vertical: ScrollBar {}
        }
        Button {
            objectName: "btnCreateRoom"
            visible: root.view && root.view.canCreateRoom
            Layout.fillWidth: true
            Layout.margins: 4
            flat: true
            text: "New room"
            onClicked: root.view.createRoomButton()
        }
    }

    ColumnLayout {
        objectName: "createRoomForm"
        anchors.fill: parent
        anchors.margins: 8
        visible: root.view && root.view.currentState === "create"
        TextField {
            objectName: "TIroomName"
            Layout.fillWidth: true
            placeholderText: "Room name"
            text: root.view ? root.view.TIroomName : ""
            onTextEdited: root.view.TIroomName = text
        }
        TextField {
            objectName: "TImaxUsers"
            Layout.fillWidth: true
            placeholderText: "Most users"
            inputMethodHints: Qt.ImhDigitsOnly
            text: root.view ? root.view.TImaxUsers : "100"
            onTextEdited: root.view.TImaxUsers = text
        }
        RowLayout {
            Button { objectName: "btnCreate"; text: "Create"; highlighted: true; onClicked: root.view.create() }
            Button { objectName: "btnCancelCreate"; text: "Cancel"; flat: true; onClicked: root.view.cancel() }
        }
    }
}
