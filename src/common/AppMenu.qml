import QtQuick
import Skimlane.Common
import QtQuick.Controls

// A pop-up menu on the theme's surface, as wide as its longest item (within the window), and
// mirrored in right-to-left languages: Qt's menus inherit neither by themselves.
Menu {
    id: menu

    // The widest item asks for; read through itemAt, so a new language re-measures.
    readonly property real widestItem: {
        let widest = 0
        for (let index = 0; index < count; ++index) {
            const item = itemAt(index)
            if (item)
                widest = Math.max(widest, item.implicitWidth)
        }
        return widest
    }
    readonly property real itemsHeight: {
        let height = 0
        for (let index = 0; index < count; ++index) {
            const item = itemAt(index)
            if (item)
                height += item.implicitHeight
        }
        return height + topPadding + bottomPadding
    }
    readonly property real windowWidth: Overlay.overlay ? Overlay.overlay.width : Theme.menuMinWidth

    // Whether the keys opened it: what its items lead to keeps the focus ring then.
    property bool openedByKeys

    // Opened by the keys, the menu gives them to its first item, which screen readers speak at
    // once, as in any desktop menu.
    // As it starts to show, not after its opening transition: a key pressed meanwhile goes to
    // the item. Deferred past the popup placing its own focus.
    onAboutToShow: {
        if (!openedByKeys || count === 0)
            return
        currentIndex = 0
        Qt.callLater(menu.focusFirstItem)
    }
    function focusFirstItem() {
        if (visible && count > 0)
            itemAt(0).forceActiveFocus(Qt.TabFocusReason)
    }

    // Opens under `button` (over it where the window has no room below), its trailing edge on
    // the button's trailing edge.
    function openBelow(button: Item, byKeys: bool) {
        openedByKeys = byKeys
        const overlay = Overlay.overlay
        const roomBelow = overlay.height - margins - button.mapToItem(overlay, 0, button.height).y
        popup(button, AppContext.rightToLeft ? 0 : button.width - width,
              itemsHeight <= roomBelow ? button.height : -itemsHeight)
    }

    margins: Theme.spacingS
    padding: Theme.spacingXs
    implicitWidth: Math.min(windowWidth - 2 * margins,
                            Math.max(Theme.menuMinWidth, widestItem + leftPadding + rightPadding))

    // Alt+Left closes the menu, as Escape does.
    Shortcut {
        sequences: [StandardKey.Back]
        enabled: menu.opened
        onActivated: menu.close()
    }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.controlRadius
        border.width: Theme.hairline
        border.color: Theme.raisedBorder
    }
}
