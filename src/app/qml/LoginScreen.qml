import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The login screen's six states; every action is handed to the Login object.
Item {
    id: root
    property Login login
    readonly property string state_: login ? login.currentState : "home"

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: root.width - 48
            spacing: 12

            BannerImage {
                objectName: "imageBanner"
                Layout.fillWidth: true
                source: root.login ? root.login.imageBannerSource : ""
            }
            Label {
                objectName: "LAbanned"
                visible: BrivoApp.startup.isBanned
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: "#c53030"
                text: "You are banned from this chat for now."
            }
            Label {
                objectName: "LAusersOnline"
                visible: root.login && root.login.numUsersOnline > 0
                text: root.login ? root.login.numUsersOnline + (root.login.numUsersOnline === 1 ? " user online" : " users online") : ""
                color: "#4a5568"
            }

            // "home" and "guest": the login form.
            ColumnLayout {
                objectName: "loginForm"
                visible: root.state_ === "home" || root.state_ === "guest"
                Layout.fillWidth: true
                spacing: 8
                Label { text: root.state_ === "guest" ? "Nickname" : "User name"; color: "#2d3748" }
                TextField {
                    objectName: "TIusername"
                    Layout.fillWidth: true
                    placeholderText: root.state_ === "guest" ? "Choose a nickname" : "Your user name"
                    text: root.login ? root.login.username : ""
                    onTextEdited: root.login.username = text
                    onAccepted: root.login.loginButton()
                }
                Label { visible: root.state_ === "home"; text: "Password"; color: "#2d3748" }
                TextField {
                    objectName: "TIpasswd"
                    visible: root.state_ === "home"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    placeholderText: "Your password"
                    text: root.login ? root.login.password : ""
                    onTextEdited: root.login.password = text
                    onAccepted: root.login.loginButton()
                }
                RowLayout {
                    CheckBox {
                        objectName: "CBguest"
                        text: "Guest"
                        checked: root.login ? root.login.CBguest : false
                        onToggled: root.login.CBguest = checked
                    }
                    CheckBox {
                        objectName: "CBremember"
                        text: "Remember me"
                        checked: root.login ? root.login.CBremember : false
                        onToggled: root.login.CBremember = checked
                    }
                }
                Button {
                    objectName: "btnLogin"
                    Layout.fillWidth: true
                    highlighted: true
                    text: root.state_ === "guest" ? "Enter as guest" : "Log in"
                    onClicked: root.login.loginButton()
                }
                Button {
                    objectName: "btnRegister"
                    Layout.fillWidth: true
                    flat: true
                    text: "Create an account"
                    onClicked: root.login.registerButton()
                }
                Label {
                    objectName: "linkForgotPassword"
                    Layout.alignment: Qt.AlignHCenter
                    text: "<a href='recover'>Forgot your password?</a>"
                    textFormat: Text.StyledText
                    onLinkActivated: root.login.forgotPassword()
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.login.forgotPassword()
                    }
                }
            }

            // "register": the registration form.
            ColumnLayout {
                objectName: "registerForm"
                visible: root.state_ === "register"
                Layout.fillWidth: true
                spacing: 8
                Label { text: "Create an account"; font.pixelSize: 20; font.bold: true }
                TextField {
                    objectName: "TIRegisterUser"
                    Layout.fillWidth: true
                    placeholderText: "User name (3 to 20 characters)"
                    text: root.login ? root.login.TIRegisterUser : ""
                    onTextEdited: root.login.TIRegisterUser = text
                }
                TextField {
                    objectName: "TIRegisterPass"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    placeholderText: "Password"
                    onTextEdited: root.login.TIRegisterPass = text
                }
                TextField {
                    objectName: "TIRegisterConfirmPasswd"
                    Layout.fillWidth: true
                    echoMode: TextInput.Password
                    placeholderText: "Confirm the password"
                    onTextEdited: root.login.TIRegisterConfirmPasswd = text
                }
                TextField {
                    objectName: "TIemail"
                    Layout.fillWidth: true
                    placeholderText: "E-mail address"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    onTextEdited: root.login.TIemail = text
                }
                CheckBox {
                    objectName: "CBagreeWithTerms"
                    text: "I agree with the terms of use"
                    checked: root.login ? root.login.CBagreeWithTerms : false
                    onToggled: root.login.CBagreeWithTerms = checked
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "btnRegisterSubmit"
                        Layout.fillWidth: true
                        highlighted: true
                        text: "Register"
                        onClicked: root.login.registerSubmit()
                    }
                    Button {
                        objectName: "btnRegisterCancel"
                        Layout.fillWidth: true
                        flat: true
                        text: "Cancel"
                        onClicked: root.login.registerCancel()
                    }
                }
            }

            // "recover": the password recovery form.
            ColumnLayout {
                objectName: "recoverForm"
                visible: root.state_ === "recover"
                Layout.fillWidth: true
                spacing: 8
                Label { text: "Recover your password"; font.pixelSize: 20; font.bold: true }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: "We will send a recovery mail to the address of your account."
                    color: "#4a5568"
                }
                TextField {
                    objectName: "TIemailRecover"
                    Layout.fillWidth: true
                    placeholderText: "E-mail address"
                    onTextEdited: root.login.TIemailRecover = text
                }
                Label {
                    objectName: "LArecoverError"
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: "#c53030"
                    text: root.login ? root.login.errorText : ""
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "btnRecoverSend"
                        Layout.fillWidth: true
                        highlighted: true
                        text: "Send"
                        onClicked: root.login.recoverySend()
                    }
                    Button {
                        objectName: "btnRecoverCancel"
                        Layout.fillWidth: true
                        flat: true
                        text: "Cancel"
                        onClicked: root.login.recoveryCancel()
                    }
                }
            }

            // "stateLoggingIn": a notice without controls.
            ColumnLayout {
                objectName: "loggingInNotice"
                visible: root.state_ === "stateLoggingIn"
                Layout.fillWidth: true
                BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
                Label { Layout.alignment: Qt.AlignHCenter; text: "Logging in…"; font.pixelSize: 18 }
            }

            // "error": the failure text and a way back.
            ColumnLayout {
                objectName: "errorView"
                visible: root.state_ === "error"
                Layout.fillWidth: true
                spacing: 12
                Label {
                    objectName: "LAerrorMessage"
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: "#c53030"
                    font.pixelSize: 16
                    text: root.login ? root.login.LAerrorMessage : ""
                }
                Button {
                    objectName: "btnErrorBack"
                    Layout.fillWidth: true
                    text: "Back"
                    onClicked: root.login.errorBack()
                }
            }
        }
    }
}
