import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// Change password: the current one and the new one twice.
ColumnLayout {
    id: root
    property ChangePasswordView view
    spacing: Theme.spacing

    Item { Layout.preferredHeight: Theme.spacing }
    TextField {
        objectName: "TIcurrentPWD"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.margin
        Layout.rightMargin: Theme.margin
        placeholderText: qsTr("Current password")
        Layout.preferredHeight: Theme.touchTarget
        rightPadding: eyeTIcurrentPWD.width + Theme.spacingSmall
        echoMode: eyeTIcurrentPWD.checked ? TextInput.Normal : TextInput.Password
        PasswordEye {
            id: eyeTIcurrentPWD
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
        text: root.view ? root.view.TIcurrentPWD : ""
        onTextEdited: root.view.TIcurrentPWD = text
    }
    TextField {
        objectName: "TInewPWD"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.margin
        Layout.rightMargin: Theme.margin
        placeholderText: qsTr("New password")
        Layout.preferredHeight: Theme.touchTarget
        rightPadding: eyeTInewPWD.width + Theme.spacingSmall
        echoMode: eyeTInewPWD.checked ? TextInput.Normal : TextInput.Password
        PasswordEye {
            id: eyeTInewPWD
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
        text: root.view ? root.view.TInewPWD : ""
        onTextEdited: root.view.TInewPWD = text
    }
    TextField {
        objectName: "TIconfirmNewPWD"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.margin
        Layout.rightMargin: Theme.margin
        placeholderText: qsTr("New password again")
        Layout.preferredHeight: Theme.touchTarget
        rightPadding: eyeTIconfirmNewPWD.width + Theme.spacingSmall
        echoMode: eyeTIconfirmNewPWD.checked ? TextInput.Normal : TextInput.Password
        PasswordEye {
            id: eyeTIconfirmNewPWD
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
        }
        text: root.view ? root.view.TIconfirmNewPWD : ""
        onTextEdited: root.view.TIconfirmNewPWD = text
    }
    Button {
        objectName: "btnChangePassword"
        Layout.leftMargin: Theme.margin
        text: qsTr("Change password")
        highlighted: true
        onClicked: root.view.save()
    }
    Label {
        objectName: "passwordStatus"
        Layout.fillWidth: true
        Layout.leftMargin: Theme.margin
        Layout.rightMargin: Theme.margin
        wrapMode: Text.Wrap
        text: root.view ? root.view.status : ""
        color: Theme.text
    }
    Item { Layout.fillHeight: true }
}
