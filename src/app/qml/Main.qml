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
    font.pixelSize: 15
    palette.button: "#e2e8f0"
    palette.buttonText: "#1a202c"
    palette.highlight: "#2b7bd6"
    palette.highlightedText: "#ffffff"
    palette.window: "#f7fafc"
    palette.base: "#ffffff"
    palette.text: "#1a202c"
    palette.windowText: "#1a202c"
    palette.mid: "#a0aec0"
    palette.dark: "#2c5282"
    palette.light: "#ffffff"

    readonly property string shellState: BrivoApp.currentState

    Rectangle {
        anchors.fill: parent
        color: "#eef2f7"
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
        sourceComponent: HomeScreen { home: BrivoApp.home }
    }
    Loader {
        objectName: "adminMessageLoader"
        anchors.fill: parent
        active: BrivoApp.globalMessageView !== null
        visible: window.shellState === "adminMessage"
        sourceComponent: GlobalMessageScreen { view: BrivoApp.globalMessageView }
    }
}
