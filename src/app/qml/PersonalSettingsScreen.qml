pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Personal settings: invitations and who may write to or watch the user.
ScrollView {
    id: root
    property SettingsView view
    clip: true
    contentWidth: availableWidth

    function indexOf(value) {
        const c = root.view ? root.view.whoCanChoices : []
        for (let i = 0; i < c.length; ++i)
            if (c[i].value === value)
                return i
        return 0
    }

    ColumnLayout {
        width: root.availableWidth
        spacing: 8
        anchors.margins: 12
        enabled: root.view !== null && root.view.mayChange

        Label {
            objectName: "settingsLocked"
            Layout.leftMargin: 12
            visible: root.view !== null && !root.view.mayChange
            text: qsTr("Your group may not change its settings.")
            color: Theme.text
        }

        SettingsCheck {
            objectName: "CBinviteToWebcam"
            Layout.leftMargin: 12
            text: qsTr("Others may invite me to open my webcam")
            checked: root.view ? root.view.inviteToWebcam : true
            onToggled: root.view.inviteToWebcam = checked
        }
        SettingsCheck {
            objectName: "CBinviteToRoom"
            Layout.leftMargin: 12
            text: qsTr("Others may invite me to their room")
            checked: root.view ? root.view.inviteToRoom : true
            onToggled: root.view.inviteToRoom = checked
        }
        Label { Layout.leftMargin: 12; text: qsTr("Who may send me private messages"); color: Theme.text }
        ComboBox {
            objectName: "DDLwhoCanMessage"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            model: root.view ? root.view.whoCanChoices : []
            textRole: "text"
            currentIndex: root.indexOf(root.view ? root.view.whoCanSendPrivateMessage : -1)
            onActivated: index => root.view.whoCanSendPrivateMessage = model[index].value
        }
        Label { Layout.leftMargin: 12; text: qsTr("Who may view my webcam"); color: Theme.text }
        ComboBox {
            objectName: "DDLwhoCanViewWebcam"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            model: root.view ? root.view.whoCanChoices : []
            textRole: "text"
            currentIndex: root.indexOf(root.view ? root.view.whoCanViewWebcam : -1)
            onActivated: index => root.view.whoCanViewWebcam = model[index].value
        }
        RowLayout {
            Layout.margins: 12
            Button { objectName: "btnSaveSettings"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
            Label { objectName: "settingsStatus"; text: root.view ? root.view.status : ""; color: Theme.text }
        }
        // Kept on this device and applied at once, unlike the settings above that the server keeps.
        SettingsCheck {
            objectName: "CBdesktopNotifications"
            Layout.leftMargin: 12
            text: qsTr("Tell me of private messages, calls and mentions while the window is in the background (this device)")
            checked: DesktopNotifications.enabled
            onToggled: DesktopNotifications.enabled = checked
        }
        Label { Layout.leftMargin: 12; text: qsTr("Language of the screens (this device)"); color: Theme.text }
        ComboBox {
            objectName: "DDLlanguage"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            model: AppLanguage.choices
            textRole: "name"
            valueRole: "code"
            currentIndex: indexOfValue(AppLanguage.language)
            onActivated: AppLanguage.language = currentValue
        }
    }
}
