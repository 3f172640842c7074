import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Brivo

// The login screen's six states; every action is handed to the Login object.
Item {
    id: root
    property Login login
    readonly property string state_: login ? login.currentState : "home"
    // A failed login leaves the form in place, with the failure said above it.
    readonly property bool formShown: state_ === "home" || state_ === "guest" || state_ === "error"
    readonly property bool guestForm: state_ === "guest" || (state_ === "error" && login !== null && login.CBguest)

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.marginLarge
        clip: true

        // The forms lie on a window of the template's window gradient.
        SkinGradient {
            objectName: "loginPanel"
            x: column.x - Theme.margin
            y: column.y - Theme.margin
            width: column.width + 2 * Theme.margin
            height: column.implicitHeight + 2 * Theme.margin
            fill: Theme.windowFill
        }

        ColumnLayout {
            id: column
            // A phone's width, or a readable column in the middle of a desktop window.
            width: Math.min(root.width - 2 * Theme.marginLarge, Theme.formMaxWidth)
            x: (root.width - width) / 2
            y: Theme.marginLarge
            spacing: Theme.margin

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
                color: Theme.error
                text: BrivoApp.startup.bannedUntilText !== ""
                      ? qsTr("You are banned from this chat until %1.").arg(BrivoApp.startup.bannedUntilText)
                      : qsTr("You are banned from this chat for now.")
            }
            Label {
                objectName: "LAsessionNotice"
                visible: root.login !== null && root.login.sessionNotice !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.error
                text: root.login ? root.login.sessionNotice : ""
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            Label {
                objectName: "LAinfoMessage"
                visible: root.login !== null && root.login.infoMessage !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.success
                text: root.login ? root.login.infoMessage : ""
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            // Its line is kept while the count is unknown, so the form does not move when it comes.
            Label {
                objectName: "LAusersOnline"
                Layout.fillWidth: true
                opacity: root.login && root.login.numUsersOnline > 0 ? 1 : 0
                text: root.login ? qsTr("%n users online", "", root.login.numUsersOnline) : ""
                color: Theme.textMuted
            }

            // "home", "guest" and "error": the login form.
            ColumnLayout {
                objectName: "loginForm"
                visible: root.formShown
                Layout.fillWidth: true
                spacing: Theme.spacing
                Label {
                    objectName: "LAerrorMessage"
                    visible: root.state_ === "error" && text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: Theme.error
                    font.pixelSize: Theme.fontLabel
                    text: root.login ? root.login.LAerrorMessage : ""
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                Label { text: root.guestForm ? qsTr("Nickname") : qsTr("User name"); color: Theme.textStrong }
                TextField {
                    objectName: "TIusername"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    placeholderText: root.guestForm ? qsTr("Choose a nickname") : qsTr("Your user name")
                    Accessible.name: placeholderText
                    text: root.login ? root.login.username : ""
                    onTextEdited: root.login.username = text
                    onAccepted: root.login.loginButton()
                }
                Label { visible: !root.guestForm; text: qsTr("Password"); color: Theme.textStrong }
                TextField {
                    objectName: "TIpasswd"
                    Layout.preferredHeight: Theme.touchTarget
                    visible: !root.guestForm
                    Layout.fillWidth: true
                    rightPadding: eye.width + Theme.spacingSmall
                    echoMode: eye.checked ? TextInput.Normal : TextInput.Password
                    placeholderText: qsTr("Your password")
                    Accessible.name: placeholderText
                    text: root.login ? root.login.password : ""
                    onTextEdited: root.login.password = text
                    onAccepted: root.login.loginButton()
                    PasswordEye {
                        id: eye
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                RowLayout {
                    CheckBox {
                        objectName: "CBguest"
                        Layout.preferredHeight: Theme.touchTarget
                        text: qsTr("Guest")
                        checked: root.login ? root.login.CBguest : false
                        onToggled: root.login.CBguest = checked
                    }
                    CheckBox {
                        objectName: "CBremember"
                        Layout.preferredHeight: Theme.touchTarget
                        text: qsTr("Remember me")
                        checked: root.login ? root.login.CBremember : false
                        onToggled: root.login.CBremember = checked
                    }
                }
                Button {
                    objectName: "btnLogin"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    highlighted: true
                    text: root.guestForm ? qsTr("Enter as guest") : qsTr("Log in")
                    onClicked: root.login.loginButton()
                }
                Button {
                    objectName: "btnRegister"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    flat: true
                    text: qsTr("Create an account")
                    onClicked: root.login.registerButton()
                }
                Label {
                    objectName: "linkForgotPassword"
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("<a href='recover'>Forgot your password?</a>")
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
                spacing: Theme.spacing
                Label { text: qsTr("Create an account"); font.pixelSize: Theme.fontHeading; font.bold: true }
                TextField {
                    objectName: "TIRegisterUser"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    placeholderText: qsTr("User name (3 to 20 characters)")
                    Accessible.name: placeholderText
                    text: root.login ? root.login.TIRegisterUser : ""
                    onTextEdited: root.login.TIRegisterUser = text
                }
                TextField {
                    objectName: "TIRegisterPass"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    rightPadding: eyeTIRegisterPass.width + Theme.spacingSmall
                    echoMode: eyeTIRegisterPass.checked ? TextInput.Normal : TextInput.Password
                    PasswordEye {
                        id: eyeTIRegisterPass
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    placeholderText: qsTr("Password (at least %1 characters)").arg(root.login ? root.login.minPasswordLength : 8)
                    Accessible.name: placeholderText
                    onTextEdited: root.login.TIRegisterPass = text
                }
                TextField {
                    objectName: "TIRegisterConfirmPasswd"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    rightPadding: eyeTIRegisterConfirmPasswd.width + Theme.spacingSmall
                    echoMode: eyeTIRegisterConfirmPasswd.checked ? TextInput.Normal : TextInput.Password
                    PasswordEye {
                        id: eyeTIRegisterConfirmPasswd
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    placeholderText: qsTr("Confirm the password")
                    Accessible.name: placeholderText
                    onTextEdited: root.login.TIRegisterConfirmPasswd = text
                }
                TextField {
                    objectName: "TIemail"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    placeholderText: qsTr("E-mail address")
                    Accessible.name: placeholderText
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    onTextEdited: root.login.TIemail = text
                }
                CheckBox {
                    objectName: "CBagreeWithTerms"
                    Layout.preferredHeight: Theme.touchTarget
                    text: qsTr("I agree with the terms of use")
                    checked: root.login ? root.login.CBagreeWithTerms : false
                    onToggled: root.login.CBagreeWithTerms = checked
                }
                Label {
                    objectName: "LAregisterMessage"
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: Theme.error
                    text: root.login ? root.login.registerMessage : ""
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "btnRegisterSubmit"
                        Layout.preferredHeight: Theme.touchTarget
                        Layout.fillWidth: true
                        highlighted: true
                        text: qsTr("Register")
                        onClicked: root.login.registerSubmit()
                    }
                    Button {
                        objectName: "btnRegisterCancel"
                        Layout.preferredHeight: Theme.touchTarget
                        Layout.fillWidth: true
                        flat: true
                        text: qsTr("Cancel")
                        onClicked: root.login.registerCancel()
                    }
                }
            }

            // "recover": the password recovery form.
            ColumnLayout {
                objectName: "recoverForm"
                visible: root.state_ === "recover"
                Layout.fillWidth: true
                spacing: Theme.spacing
                Label { text: qsTr("Recover your password"); font.pixelSize: Theme.fontHeading; font.bold: true }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    text: qsTr("We will send a recovery mail to the address of your account.")
                    color: Theme.textMuted
                }
                TextField {
                    objectName: "TIemailRecover"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    placeholderText: qsTr("E-mail address")
                    Accessible.name: placeholderText
                    onTextEdited: root.login.TIemailRecover = text
                }
                Label {
                    objectName: "LArecoverError"
                    visible: text !== ""
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    color: Theme.error
                    text: root.login ? root.login.errorText : ""
                }
                RowLayout {
                    Layout.fillWidth: true
                    Button {
                        objectName: "btnRecoverSend"
                        Layout.preferredHeight: Theme.touchTarget
                        Layout.fillWidth: true
                        highlighted: true
                        text: qsTr("Send")
                        onClicked: root.login.recoverySend()
                    }
                    Button {
                        objectName: "btnRecoverCancel"
                        Layout.preferredHeight: Theme.touchTarget
                        Layout.fillWidth: true
                        flat: true
                        text: qsTr("Cancel")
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
                Label { Layout.alignment: Qt.AlignHCenter; text: qsTr("Logging in…"); font.pixelSize: Theme.fontTitle }
                Label {
                    objectName: "loginWaitMessage"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    visible: text !== ""
                    color: Theme.error
                    font.pixelSize: Theme.fontLabel
                    text: root.login ? root.login.waitMessage : ""
                }
                Button {
                    objectName: "btnCancelLogin"
                    Layout.preferredHeight: Theme.touchTarget
                    Layout.fillWidth: true
                    text: qsTr("Cancel")
                    onClicked: root.login.cancelLogin()
                }
            }
        }
    }
}
