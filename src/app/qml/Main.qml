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
    title: qsTr("Brivo")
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
    palette.placeholderText: Theme.placeholder
    palette.dark: Theme.accentDark
    palette.light: Theme.surface

    readonly property string shellState: BrivoApp.currentState
    // The on-screen keyboard's height, kept free below the screens.
    property real keyboardHeight: {
        const input = Qt.inputMethod;
        return input["visible"] ? input["keyboardRectangle"].height : 0;
    }

    SkinGradient {
        objectName: "background"
        anchors.fill: parent
        fill: Theme.backgroundFill
    }
    Image {
        objectName: "backgroundImage"
        anchors.fill: parent
        source: BrivoApp.startup.backgroundImageSource
        fillMode: Image.PreserveAspectCrop
        opacity: Theme.backgroundImageOpacity
        visible: source != ""
    }

    Loader {
        objectName: "loginLoader"
        anchors.fill: parent
        visible: window.shellState === "login"
        sourceComponent: LoginScreen { login: BrivoApp.login }
    }
    Loader {
        id: homeLoader
        objectName: "homeLoader"
        anchors.fill: parent
        active: BrivoApp.home !== null
        visible: window.shellState === "home"
        sourceComponent: HomeScreen { home: BrivoApp.home }
        Binding {
            target: homeLoader.item
            property: "keyboardHeight"
            value: window.keyboardHeight
            when: homeLoader.item !== null
        }
    }
    Loader {
        objectName: "adminMessageLoader"
        anchors.fill: parent
        active: BrivoApp.globalMessageView !== null
        visible: window.shellState === "adminMessage"
        sourceComponent: GlobalMessageScreen { view: BrivoApp.globalMessageView }
    }

    // Separate conversation windows, shown as pop-ups over the main screen.
    Component {
        id: conversationWindow
        Popup {
            id: popup
            property PrivateChatView view
            width: Math.min(360, popup.parent ? popup.parent.width : 360)
            height: Math.min(480, popup.parent ? popup.parent.height : 480)
            padding: 1
            modal: false
            closePolicy: Popup.NoAutoClose
            background: SkinGradient { fill: Theme.windowFill }
            PrivateChatScreen { anchors.fill: parent; view: popup.view }
        }
    }
    property var conversationWindows: ({})
    onWidthChanged: PrivateChatWindowsManager.setMainScreenSize(Qt.size(width, height))
    onHeightChanged: PrivateChatWindowsManager.setMainScreenSize(Qt.size(width, height))
    Component.onCompleted: PrivateChatWindowsManager.setMainScreenSize(Qt.size(width, height))
    Connections {
        target: PrivateChatWindowsManager
        function onWindowOpened(view, x, y) {
            const popup = conversationWindow.createObject(window.contentItem, { view: view, x: x, y: y })
            window.conversationWindows[view.clientTo.id] = popup
            popup.open()
        }
        function onWindowClosed(view) {
            for (const id in window.conversationWindows) {
                const popup = window.conversationWindows[id]
                if (popup.view === view) {
                    popup.destroy()
                    delete window.conversationWindows[id]
                }
            }
        }
    }
}
