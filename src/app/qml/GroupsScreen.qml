pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Groups: choose one, set its five ruling permissions and the groups it rules; new and delete.
ScrollView {
    id: root
    property GroupsViews view
    clip: true
    contentWidth: availableWidth

    ColumnLayout {
        x: Theme.margin
        width: root.availableWidth - 2 * Theme.margin
        spacing: Theme.spacingSmall
        ComboBox {
            objectName: "listGroups"
            Layout.fillWidth: true
            model: root.view ? root.view.groups : []
            textRole: "name"
            currentIndex: root.view ? root.view.selectedIndex : -1
            onActivated: index => root.view.selectedIndex = index
        }
        SettingsCheck { objectName: "CBallowKick"; text: qsTr("May kick"); checked: root.view && root.view.CBallowKick; onToggled: root.view.CBallowKick = checked }
        SettingsCheck { objectName: "CBallowBan"; text: qsTr("May ban"); checked: root.view && root.view.CBallowBan; onToggled: root.view.CBallowBan = checked }
        SettingsCheck { objectName: "CBmuteText"; text: qsTr("May silence text"); checked: root.view && root.view.CBmuteText; onToggled: root.view.CBmuteText = checked }
        SettingsCheck { objectName: "CBmuteMic"; text: qsTr("May silence microphones and cameras"); checked: root.view && root.view.CBmuteMic; onToggled: root.view.CBmuteMic = checked }
        SettingsCheck { objectName: "CBswitchRoom"; text: qsTr("May move users to another room"); checked: root.view && root.view.CBswitchRoom; onToggled: root.view.CBswitchRoom = checked }
        Label { text: qsTr("Rules these groups"); font.bold: true; color: Theme.text; Layout.topMargin: Theme.spacing }
        Repeater {
            model: root.view ? root.view.ruled : []
            delegate: SettingsCheck {
                id: ruledBox
                required property var modelData
                text: ruledBox.modelData.name
                checked: ruledBox.modelData.ruled
                onToggled: root.view.setRuled(ruledBox.modelData.id, checked)
            }
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing
            spacing: Theme.spacing
            Button { objectName: "btnSaveGroup"; text: qsTr("Save"); highlighted: true; onClicked: root.view.save() }
            Button { text: qsTr("Delete group"); flat: true; onClicked: root.view.deleteSelected() }
        }
        RowLayout {
            TextField { id: newGroup; Layout.fillWidth: true; placeholderText: qsTr("New group") }
            Button { text: qsTr("Create"); onClicked: { root.view.createGroup(newGroup.text); newGroup.text = "" } }
        }
        Label { text: root.view ? root.view.status : ""; color: Theme.text; Layout.bottomMargin: Theme.margin }
    }
}
