pragma Singleton
import QtQuick
import Brivo

// Every colour and size the screens draw with. The values here are the built-in look; an
// appearance template dresses the application by setting these properties (from C++ through
// the singleton instance, or in one go with apply()).
QtObject {
    id: theme

    // Colours.
    property color window: "#eef2f7"
    property color surface: "#ffffff"
    property color surfaceAlt: "#f7fafc"
    property color text: "#1a202c"
    property color textStrong: "#2d3748"
    property color textMuted: "#4a5568"
    property color textFaint: "#718096"
    property color placeholder: "#a0aec0"
    property color border: "#cbd5e0"
    property color accent: "#2369b8"
    property color accentDark: "#2c5282"
    property color accentText: "#ffffff"
    property color button: "#e2e8f0"
    property color brand: "#1f4e79"
    property color error: "#742a2a"
    property color errorSurface: "#fff5f5"
    property color warning: "#975a16"
    property color warningSurface: "#fefcbf"
    property color success: "#1c4532"
    // The bar that tells of a private message.
    property color noticeSurface: "#ebf4ff"
    property color noticeText: "#1a365d"
    property color selectedRow: "#dbeafe"
    property color selectedRowText: "#1a202c"
    property color tabSelected: "#2369b8"
    property color tabSelectedText: "#ffffff"
    property color tabIdle: "#ffffff"
    property color tabIdleText: "#4a5568"
    property color notice: "#4a5568"
    property color history: "#718096"
    property color scrim: "#80000000"
    property color link: "#2b6cb0"
    property color micOff: "#a0aec0"
    // The ring of a webcam tile while its user speaks.
    property color speaking: "#48bb78"

    // Type sizes (pixels).
    property int fontSize: 15
    property int fontSmall: 12
    property int fontMessage: 14
    property int fontLabel: 16
    property int fontTitle: 18
    property int fontHeading: 20
    property int fontBanner: 26
    property int fontClock: 28

    // Sizes (pixels).
    property int touchTarget: 48
    property int rowHeight: 48
    property int headerHeight: 56
    property int inputHeight: 48
    property int spacingSmall: 4
    property int spacing: 8
    property int margin: 12
    property int marginLarge: 24
    property int radius: 4
    property int radiusLarge: 6
    property int tileWidth: 96
    property int tileHeight: 108
    property int avatarTile: 64
    // The column of message times.
    property int timeWidth: 44
    property int markWidth: 22
    property int markHeight: 14
    property int smileyCell: 48
    property int smileyPaletteHeight: 180
    // Rooms beside the conversation from this window width on; a drawer below it.
    property int wideLayoutWidth: 700
    property int roomsPaneWidth: 260
    // Below this width the private chat's actions go into an overflow menu.
    property int privateToolbarWidth: 640
    // Forms (login, registration) stay this wide at most on a desktop window, centred.
    property int formMaxWidth: 480
    // Below this height left for the screens, the header is hidden.
    property int compactHeight: 300

    // The panels the appearance template dresses, each a gradient (see SkinGradient): the
    // application's background, tab bars, windows (pop-ups, video windows, the login form), the
    // webcam area, the user and room lists, the private chat and the user information tiles.
    property var backgroundFill: fill(90, 1, "#ffffff", "#ffffff", "#ffffff")
    property var tabPanelFill: fill(90, 0.7, "#93b5db", "#bbd0e8", "#93b5db")
    property var windowFill: tabPanelFill
    property var webcamFill: tabPanelFill
    property var userListFill: tabPanelFill
    property var roomListFill: tabPanelFill
    property var privateChatFill: tabPanelFill
    property var userInfoFill: tabPanelFill
    // Template colours of single elements.
    property color chatPanel: surface
    property color chatInput: surface
    property color chatInputPanel: surface
    property color chatTitle: surfaceAlt
    property color privateOutput: surface
    property color privateInput: surface
    property color privateInputPanel: surface
    property color minimizedButton: button
    property color listHover: "#cedbef"
    property color userListSelection: selectedRow
    property color userListHover: listHover
    property color roomListSelection: selectedRow
    property color roomListHover: listHover
    property color moodInput: text
    property real backgroundImageOpacity: 1

    function fill(rotation, ratio, color1, color2, color3) {
        return { rotation: rotation, ratio: ratio, color1: color1, color2: color2, color3: color3 }
    }
    // `amount` of colour b laid over colour a.
    function mix(a, b, amount) {
        return Qt.tint(a, Qt.rgba(b.r, b.g, b.b, amount))
    }

    // The site's appearance template (SkinPreferences) dresses the surfaces, text, borders,
    // selections and panels; the accents stay the built-in ones. Muted texts and buttons are
    // blends of the template's text and surface, so they read on dark templates as on light ones.
    function applySkin() {
        const c = SkinPreferences.colors
        const v = SkinPreferences.values
        // A private chat has two colours and no ratio: the second one ends the gradient.
        const grad = (prefix, ratio) => theme.fill(v[prefix + "Rotation"], ratio === undefined ? v[prefix + "Ratio"] : ratio,
                                                   c[prefix + "Color1"], c[prefix + "Color2"],
                                                   c[prefix + "Color3"] === undefined ? c[prefix + "Color2"] : c[prefix + "Color3"])
        const text = Qt.color(SkinPreferences.textColor)
        const body = Qt.color(c["tabPanelBodyColor"])
        theme.apply({
            window: c["backgroundColor1"],
            surface: c["tabPanelBodyColor"],
            surfaceAlt: c["commonChatPanelColor"],
            text: text,
            textStrong: text,
            // Each blend is the lightest that still reads at AA on the panels it is drawn on.
            textMuted: theme.mix(body, text, 0.85),
            textFaint: theme.mix(body, text, 0.62),
            placeholder: theme.mix(body, text, 0.62),
            notice: theme.mix(body, text, 0.85),
            history: theme.mix(body, text, 0.62),
            button: theme.mix(body, text, 0.1),
            border: c["tabPanelBorderColor"],
            selectedRow: c["listSelectionColor"],
            noticeSurface: theme.mix(body, theme.accent, 0.18),
            noticeText: text,
            selectedRowText: text,
            tabIdle: "transparent",
            tabIdleText: text,
            // The brand's dark blue does not read on a dark template.
            brand: text.hslLightness > 0.5 ? Qt.lighter(theme.accent, 1.5) : "#1f4e79",
            link: text.hslLightness > 0.5 ? "#90cdf4" : "#2b6cb0",
            error: text.hslLightness > 0.5 ? "#feb2b2" : "#742a2a",
            errorSurface: text.hslLightness > 0.5 ? theme.mix(body, "#e53e3e", 0.2) : "#fff5f5",
            success: text.hslLightness > 0.5 ? "#9ae6b4" : "#1c4532",
            backgroundFill: theme.fill(v["backgroundRotation"], 1, c["backgroundColor1"], c["backgroundColor2"], c["backgroundColor2"]),
            tabPanelFill: grad("tabPanel"),
            windowFill: grad("window"),
            webcamFill: grad("webcam"),
            userListFill: grad("userlist"),
            roomListFill: grad("roomslist"),
            privateChatFill: grad("privateChat", 1),
            userInfoFill: grad("userInfo"),
            chatPanel: c["commonChatPanelColor"],
            chatInput: c["commonChatInputBGColor"],
            chatInputPanel: SkinPreferences.colorOf("chatPanelColor1", "commonChatInputPanelTransparency"),
            chatTitle: c["chatPanelColor1"],
            privateOutput: c["privateChatOutputBGColor"],
            privateInput: c["privateChatInputBGColor"],
            privateInputPanel: c["privateChatInputPanelBGColor"],
            minimizedButton: c["privateChatColorMinimizedButton"],
            listHover: c["listHoverColor"],
            userListSelection: c["userlistSelectionColor"],
            userListHover: c["userlistRolloverColor"],
            roomListSelection: c["roomslistSelectionColor"],
            roomListHover: c["roomslistRolloverColor"],
            moodInput: c["moodTextInputColor"],
            backgroundImageOpacity: Math.max(0, Math.min(255, Number(v["backgroundImageTransparency"]))) / 255
        })
    }
    property Connections skinWatch: Connections {
        target: SkinPreferences
        function onSkinChanged() { theme.applySkin() }
    }
    Component.onCompleted: applySkin()

    // Sets every property named in the map (unknown names are ignored).
    function apply(values) {
        for (const name in values) {
            if (name !== "objectName" && theme.hasOwnProperty(name) && typeof theme[name] !== "function")
                theme[name] = values[name];
        }
    }
}
