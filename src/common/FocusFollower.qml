import QtQuick
import Skimlane.Common

// Keeps the control that has the keyboard focus in view inside its page's Flickable (or
// ListView): Tab, Shift+Tab and the arrows never leave the focus outside the visible area. A
// list with the focus is followed by its current row.
Item {
    id: follower

    required property Flickable flickable
    // The list whose current row is followed while it has the focus.
    property Item followedList: null

    function inside(item: Item): bool {
        for (let parent = item; parent; parent = parent.parent) {
            if (parent === follower.flickable.contentItem)
                return true
        }
        return false
    }
    function reveal() {
        const focused = follower.flickable.Window.activeFocusItem
        follower.followedList = focused && focused.currentItem !== undefined ? focused : null
        if (!focused || !inside(focused))
            return
        revealItem(follower.followedList && follower.followedList.currentItem
                   ? follower.followedList.currentItem : focused)
    }
    // Scrolls as little as needed for target to show whole (its top, when it is taller).
    function revealItem(target: Item) {
        const flick = follower.flickable
        if (!target || !flick.visible)
            return
        const top = target.mapToItem(flick.contentItem, 0, 0).y - Theme.spacingS
        const bottom = target.mapToItem(flick.contentItem, 0, target.height).y + Theme.spacingS
        let y = flick.contentY
        if (bottom > y + flick.height)
            y = bottom - flick.height
        // Taller than the view: its top shows.
        if (top < y)
            y = top
        const last = flick.originY + Math.max(0, flick.contentHeight - flick.height)
        y = Math.max(flick.originY, Math.min(y, last))
        if (Math.abs(y - flick.contentY) > 0.5)
            flick.contentY = y
    }

    Connections {
        target: follower.flickable.Window.window
        // After the layout has placed the new control (a Loader's item shows, a row moves).
        function onActiveFocusItemChanged() { Qt.callLater(follower.reveal) }
    }
    Connections {
        target: follower.followedList
        ignoreUnknownSignals: true
        function onCurrentItemChanged() { Qt.callLater(follower.reveal) }
    }
}
