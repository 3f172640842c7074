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
                // Nothing chosen yet: said so, rather than a room shown with empty fields.
                displayText: currentIndex < 0 ? qsTr("Choose a room to edit") : currentText
                Accessible.name: qsTr("Room to edit")
                onActivated: index => root.view.selectedIndex = index
            }
            Label { text: qsTr("Name"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TIname"; Layout.fillWidth: true; placeholderText: qsTr("Name"); text: root.view ? root.view.TIname : ""; onTextEdited: root.view.TIname = text; Accessible.name: qsTr("Name") }
            Label { text: qsTr("Most users (0: no limit)"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TImaxUsers"; Layout.fillWidth: true; placeholderText: qsTr("Most users (0: no limit)"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TImaxUsers : ""; onTextEdited: root.view.TImaxUsers = text; Accessible.name: qsTr("Most users (0: no limit)") }
            Label { text: qsTr("Position in the list"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TIorder"; Layout.fillWidth: true; placeholderText: qsTr("Position in the list"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TIorder : ""; onTextEdited: root.view.TIorder = text; Accessible.name: qsTr("Position in the list") }
            Label { text: qsTr("Password (empty: none)"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TIpassword"; Layout.fillWidth: true; placeholderText: qsTr("Password (empty: none)"); echoMode: TextInput.Password; text: root.view ? root.view.TIpassword : ""; onTextEdited: root.view.TIpassword = text; Accessible.name: qsTr("Password (empty: none)") }
            Label { text: qsTr("Description"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TIroomDescr"; Layout.fillWidth: true; placeholderText: qsTr("Description"); text: root.view ? root.view.TIroomDescr : ""; onTextEdited: root.view.TIroomDescr = text; Accessible.name: qsTr("Description") }
            Label { text: qsTr("Welcome message (%username%)"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextArea { objectName: "TAwelcome"; Layout.fillWidth: true; Layout.preferredHeight: 72; wrapMode: TextEdit.Wrap; placeholderText: qsTr("Welcome message (%username%)"); text: root.view ? root.view.TAwelcome : ""; onTextChanged: if (activeFocus) root.view.TAwelcome = text; Accessible.name: qsTr("Welcome message (%username%)") }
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
            Label { text: qsTr("Name of the new room"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TIroomName"; Layout.fillWidth: true; placeholderText: qsTr("Name of the new room"); text: root.view ? root.view.TIroomName : ""; onTextEdited: root.view.TIroomName = text; Accessible.name: qsTr("Name of the new room") }
            Label { text: qsTr("Most users"); color: Theme.text; font.pixelSize: Theme.fontSmall; Layout.topMargin: Theme.spacingSmall }
            TextField { objectName: "TImaxUsersNew"; Layout.fillWidth: true; placeholderText: qsTr("Most users"); inputMethodHints: Qt.ImhDigitsOnly; text: root.view ? root.view.TImaxUsersNew : ""; onTextEdited: root.view.TImaxUsersNew = text; Accessible.name: qsTr("Most users") }
            RowLayout {
                Button { objectName: "btnCreateNewRoom"; text: qsTr("Create"); highlighted: true; onClicked: root.view.createRoom() }
                Button { objectName: "btnCancelNewRoom"; text: qsTr("Cancel"); flat: true; onClicked: root.view.cancelNewRoom() }
            }
        }
        Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.bottomMargin: Theme.margin }
    }
}
