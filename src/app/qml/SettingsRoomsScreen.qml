import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Rooms: choose one and edit it ("normal"), or the new-room form in its place ("newRoom").
ScrollView {
    id: root
    property SettingsRoomsView view
    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        x: Theme.margin
        width: root.availableWidth - 2 * Theme.margin
        spacing: Theme.spacingSmall

        ColumnLayout {
            objectName: "editRoomForm"
            visible: root.view && root.view.currentState === "normal"
            Layout.fillWidth: true
            ComboBox {
                objectName: "listRooms"
                Layout.fillWidth: true
                model: root.view ? root.view.rooms : []
                textRole: "name"
                currentIndex: root.view ? root.view.selectedIndex : -1
                onActivated: index => root.view.selectedIndex = index
            }
            TextField { objectName: "TIname"; Layout.fillWidth: true; placeholderText: qsTr("Name"); text: root.view ? root.view.TIname : ""; onTextEdited: root.view.TIname = text }
            TextField { objectName: "TImaxUsers"; Layout.fillWidth: true; placeholderText: qsTr("Most users (0: no limit)"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TImaxUsers : ""; onTextEdited: root.view.TImaxUsers = text }
            TextField { objectName: "TIorder"; Layout.fillWidth: true; placeholderText: qsTr("Position in the list"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TIorder : ""; onTextEdited: root.view.TIorder = text }
            TextField { objectName: "TIpassword"; Layout.fillWidth: true; placeholderText: qsTr("Password (empty: none)"); echoMode: TextInput.Password; text: root.view ? root.view.TIpassword : ""; onTextEdited: root.view.TIpassword = text }
            TextField { objectName: "TIroomDescr"; Layout.fillWidth: true; placeholderText: qsTr("Description"); text: root.view ? root.view.TIroomDescr : ""; onTextEdited: root.view.TIroomDescr = text }
            TextArea { objectName: "TAwelcome"; Layout.fillWidth: true; Layout.preferredHeight: 72; wrapMode: TextEdit.Wrap; placeholderText: qsTr("Welcome message (%username%)"); text: root.view ? root.view.TAwelcome : ""; onTextChanged: if (activeFocus) root.view.TAwelcome = text }
            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacing
                Button { objectName: "btnSaveRoom"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
                Button { text: qsTr("Default room"); flat: true; onClicked: root.view.makeDefault() }
                Button { text: qsTr("Delete"); flat: true; onClicked: root.view.deleteSelected() }
            }
            Button { objectName: "btnNewRoom"; text: qsTr("New room"); onClicked: root.view.newRoomButton() }
        }

        ColumnLayout {
            objectName: "newRoomForm"
            visible: root.view && root.view.currentState === "newRoom"
            Layout.fillWidth: true
            TextField { objectName: "TIroomName"; Layout.fillWidth: true; placeholderText: qsTr("Name of the new room"); text: root.view ? root.view.TIroomName : ""; onTextEdited: root.view.TIroomName = text }
            TextField { objectName: "TImaxUsersNew"; Layout.fillWidth: true; placeholderText: qsTr("Most users"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TImaxUsersNew : ""; onTextEdited: root.view.TImaxUsersNew = text }
            RowLayout {
                Button { objectName: "btnCreateNewRoom"; text: qsTr("Create"); highlighted: true; onClicked: root.view.createRoom() }
                Button { objectName: "btnCancelNewRoom"; text: qsTr("Cancel"); flat: true; onClicked: root.view.cancelNewRoom() }
            }
        }
        Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.bottomMargin: Theme.margin }
    }
}
