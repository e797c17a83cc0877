import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// A modal sheet rising from the bottom of the window: its title and a close cross on top, the
// content below, scrolling when it is taller than the sheet may be. Dismissed by the cross, a
// click outside, Escape or Alt+Left; screen readers meet it as a dialog named by its title.
Dialog {
    id: sheet

    // Share of the window's height the sheet may take.
    property real maxHeightFraction: 1.0
    default property alias content: body.data
    // Where the keys start when the sheet opens; the body's first control when not given, the
    // close cross when the body has none. Screen readers then tell what opened.
    property Item initialFocusItem
    // Whether the keys opened it: the control they start on is ringed then.
    property bool openedByKeys

    parent: Overlay.overlay
    modal: true
    Overlay.modal: Rectangle { color: Theme.scrim }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent.width, Theme.contentMaxWidth + 2 * Theme.spacingL)
    x: (parent.width - width) / 2
    // How far the sheet has risen; animated, so y keeps following the sheet's height.
    property real risen: 1
    y: parent.height - height * risen
    height: Math.min(implicitHeight, parent.height * maxHeightFraction)
    padding: 0
    topPadding: 0
    bottomPadding: 0
    focus: true

    background: Rectangle {
        color: Theme.surface
        radius: Theme.sheetRadius
        border.width: Theme.hairline
        border.color: Theme.border
        // Square bottom corners: the sheet stands on the window's edge.
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: Theme.sheetRadius
            color: Theme.surface
        }
    }
    // The keys move in as the sheet starts to show, deferred past the popup giving them back to
    // the control that had them when it last closed: readers would speak that one first.
    onAboutToShow: {
        const focused = parent ? parent.Window.activeFocusItem : null
        openedByKeys = !!focused && focused.visualFocus === true
        Qt.callLater(sheet.placeKeys)
    }
    function placeKeys() {
        if (!visible)
            return
        const reason = openedByKeys ? Qt.TabFocusReason : Qt.OtherFocusReason
        let target = initialFocusItem
        if (!target) {
            const first = body.nextItemInFocusChain(true)
            let inBody = false
            for (let item = first; item && !inBody; item = item.parent)
                inBody = item === body
            target = inBody ? first : sheetHeader
        }
        if (target === sheetHeader)
            sheetHeader.focusClose(reason)
        else
            target.forceActiveFocus(reason)
    }

    Shortcut {
        sequences: [StandardKey.Back]
        enabled: sheet.opened
        onActivated: sheet.close()
    }
    // The header is part of the content, not the dialog's own header: the keys then meet Close
    // first, in reading order, as the dialog's header would come after the rows.
    header: null
    contentItem: ColumnLayout {
        spacing: 0
        SheetHeader {
            id: sheetHeader
            Layout.fillWidth: true
            title: sheet.title
            onCloseClicked: sheet.close()
        }
        Flickable {
            id: sheetFlick
            Layout.fillWidth: true
            Layout.fillHeight: true
            LayoutMirroring.enabled: AppContext.rightToLeft
            LayoutMirroring.childrenInherit: true
            implicitHeight: body.implicitHeight + Theme.spacingXl
            contentHeight: body.implicitHeight + Theme.spacingXl
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            FocusFollower { flickable: sheetFlick }
            ColumnLayout {
                id: body
                x: Theme.cardPadding
                width: parent.width - 2 * Theme.cardPadding
                spacing: Theme.spacingM
            }
        }
    }
    enter: Transition {
        NumberAnimation { property: "risen"; from: 0; to: 1; duration: Theme.durationSheetIn; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "risen"; to: 0; duration: Theme.durationSheetOut; easing.type: Easing.OutCubic }
    }
}
