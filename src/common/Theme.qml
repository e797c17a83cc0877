pragma Singleton
import QtQuick

// The one dark theme and the few sizes every screen shares.
QtObject {
    // One colour per role: the accents are named by their colour, and cyan also rings the
    // keyboard's place.
    readonly property color surface: "#1E293B"
    readonly property color background: "#0F172A"

    readonly property color textPrimary: Qt.rgba(1, 1, 1, 0.87)
    readonly property color textSecondary: Qt.rgba(1, 1, 1, 0.6)
    readonly property color textDisabled: Qt.rgba(1, 1, 1, 0.38)
    readonly property color border: Qt.rgba(1, 1, 1, 0.07)
    // What floats above the page (menus, dialogs) stands out from the cards beneath it.
    readonly property color raisedBorder: Qt.rgba(1, 1, 1, 0.14)
    // Dims the window behind a modal dialog or sheet.
    readonly property color scrim: Qt.rgba(0.01, 0.02, 0.05, 0.6)
    // The wash of a hovered or pressed control (PressOverlay).
    readonly property color overlayTint: "white"
    readonly property real hoveredOpacity: 0.05
    readonly property real pressedOpacity: 0.1

    readonly property color cyan: "#06B6D4"
    readonly property color indigo: "#4F46E5"
    readonly property color violet: "#7C3AED"
    readonly property color green: "#22C55E"
    readonly property color red: "#EF4444"
    readonly property color amber: "#F59E0B"
    readonly property color orange: "#F97316"
    readonly property color purple: "#A855F7"
    readonly property color lightGrey: "#CBD5E1"
    readonly property color snackError: "#B91C1C"
    readonly property color snackInfo: "#475569"

    readonly property string headingFont: "Outfit"
    readonly property string bodyFont: "Inter"
    readonly property string iconFont: "Material Icons"

    // Type scale: headings in the heading font, the rest in the body font.
    readonly property int fontHero: 30
    readonly property int fontDisplay: 22
    readonly property int fontTitle: 20
    readonly property int fontSubtitle: 18
    readonly property int fontHeading: 16
    readonly property int fontBody: 14
    readonly property int fontCaption: 12
    readonly property int fontSmall: 11
    readonly property int iconHero: 64
    readonly property int iconLarge: 36
    // A large badge's icon.
    readonly property int iconBadge: 28
    readonly property int iconMedium: 24
    readonly property int iconSmall: 20
    // An icon set in a line of text.
    readonly property int iconInline: 18
    readonly property int iconTiny: 16
    readonly property int iconMicro: 12

    // One spacing scale for gaps, margins and paddings.
    readonly property int spacingXxs: 2
    readonly property int spacingXs: 4
    readonly property int spacingS: 8
    readonly property int spacingM: 12
    readonly property int spacingL: 16
    readonly property int spacingXl: 24
    readonly property int spacingXxl: 32

    // A card's and a sheet's inset, as round as the card's corners.
    readonly property int cardPadding: 20

    readonly property int controlHeight: 40
    readonly property int mainButtonHeight: 56
    readonly property int titleBarHeight: 60
    readonly property int sheetHeaderHeight: 64
    // A list row of two lines.
    readonly property int rowHeight: 60
    // A list inside a card shows about six rows and scrolls for the rest.
    readonly property int listMaxHeight: 6 * (rowHeight + spacingS)
    readonly property int chipHeight: 34
    readonly property int actionCardHeight: 180
    // An empty list's note, or its spinner while it loads.
    readonly property int emptyStateHeight: 220
    readonly property int switchWidth: 44
    readonly property int switchHeight: 24
    // The Receive screen's centre and the progress ring within it.
    readonly property int centreSize: 280
    readonly property int ringSize: 140
    readonly property int ringStroke: 10
    readonly property int focusWidth: 2
    readonly property int hairline: 1
    readonly property int strongBorder: 2
    readonly property int tileHeight: 120
    // The round tinted backdrop of a row's or card's icon.
    readonly property int badgeSize: 44
    readonly property int badgeLarge: 52

    // Brief state changes, ease-out.
    readonly property int durationShort: 150
    readonly property int durationMedium: 200
    // A sheet rising and falling.
    readonly property int durationSheetIn: 220
    readonly property int durationSheetOut: 180

    readonly property int cardRadius: 20
    readonly property int controlRadius: 12
    readonly property int rowRadius: 16
    readonly property int sheetRadius: 24
    readonly property int contentMaxWidth: 560
    readonly property int dialogWidth: 420
    readonly property int menuMinWidth: 180
    readonly property int snackMaxWidth: 480
}
