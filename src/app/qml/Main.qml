import QtQuick
import QtQuick.Controls
import Brivo

// The root screen: one screen per state of BrivoApp, each made the first time it is needed
// and kept afterwards.
ApplicationWindow {
    id: window
    objectName: "brivoApp"
    width: 400
    height: 720
    visible: true
    title: "Brivo"
    font.pixelSize: Theme.fontSize
    palette.button: Theme.button
    palette.buttonText: Theme.text
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.accentText
    palette.window: Theme.surfaceAlt
    palette.base: Theme.surface
    palette.text: Theme.text
    palette.windowText: Theme.text
    palette.mid: Theme.placeholder
    palette.dark: Theme.accentDark
    palette.light: Theme.surface

    readonly property string shellState: BrivoApp.currentState
    // The on-screen keyboard's height, kept free below the screens.
    property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0

    Rectangle {
        anchors.fill: parent
        color: Theme.window
    }
    Image {
        objectName: "backgroundImage"
        anchors.fill: parent
        source: BrivoApp.startup.backgroundImageSource
        fillMode: Image.PreserveAspectCrop
        visible: source != ""
    }

    Loader {
        objectName: "loginLoader"
        anchors.fill: parent
        visible: window.shellState === "login"
        sourceComponent: LoginScreen { login: BrivoApp.login }
    }
    Loader {
        objectName: "homeLoader"
        anchors.fill: parent
        active: BrivoApp.home !== null
        visible: window.shellState === "home"
        sourceComponent: HomeScreen { home: BrivoApp.home; keyboardHeight: window.keyboardHeight }
    }
    Loader {
        objectName: "adminMessageLoader"
        anchors.fill: parent
        active: BrivoApp.globalMessageView !== null
        visible: window.shellState === "adminMessage"
        sourceComponent: GlobalMessageScreen { view: BrivoApp.globalMessageView }
    }
}
