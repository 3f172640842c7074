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
    property color accent: "#2b7bd6"
    property color accentDark: "#2c5282"
    property color accentText: "#ffffff"
    property color button: "#e2e8f0"
    property color brand: "#1f4e79"
    property color error: "#c53030"
    property color errorSurface: "#fff5f5"
    property color warning: "#975a16"
    property color warningSurface: "#fefcbf"
    property color success: "#38a169"
    property color selectedRow: "#dbeafe"
    property color selectedRowText: "#1a202c"
    property color tabSelected: "#2b7bd6"
    property color tabSelectedText: "#ffffff"
    property color tabIdle: "#ffffff"
    property color tabIdleText: "#4a5568"
    property color notice: "#4a5568"
    property color history: "#718096"
    property color scrim: "#80000000"
    property color micOff: "#a0aec0"

    // Type sizes (pixels).
    property int fontSize: 15
    property int fontSmall: 11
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
    // Below this height left for the screens, the header is hidden.
    property int compactHeight: 300

    // The site's appearance template (SkinPreferences) dresses the surfaces, text, borders and
    // selections; the accents stay the built-in ones.
    function applySkin() {
        const c = SkinPreferences.colors
        theme.apply({
            window: c["backgroundColor1"],
            surface: c["tabPanelBodyColor"],
            surfaceAlt: c["commonChatPanelColor"],
            text: SkinPreferences.textColor,
            textStrong: SkinPreferences.textColor,
            border: c["tabPanelBorderColor"],
            selectedRow: c["listSelectionColor"],
            selectedRowText: SkinPreferences.textColor,
            tabIdle: c["tabPanelBodyColor"],
            tabIdleText: SkinPreferences.textColor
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
