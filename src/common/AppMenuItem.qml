import QtQuick
import Skimlane.Common
import QtQuick.Controls

// One entry of an AppMenu: its text on the leading side in full, the keyboard's place ringed.
MenuItem {
    id: item

    property color textColor: Theme.textPrimary

    LayoutMirroring.enabled: AppContext.rightToLeft
    LayoutMirroring.childrenInherit: true
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Theme.controlHeight + Theme.spacingS
    leftPadding: Theme.spacingL
    rightPadding: Theme.spacingL
    font.family: Theme.bodyFont
    font.pixelSize: Theme.fontBody

    contentItem: PlainText {
        text: item.text
        font: item.font
        color: item.enabled ? item.textColor : Theme.textDisabled
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.controlRadius - Theme.spacingXs
        color: "transparent"
        border.width: item.highlighted && item.visualFocus ? Theme.focusWidth : 0
        border.color: Theme.cyan
        PressOverlay {
            pressed: item.pressed
            hovered: item.hovered || item.highlighted
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
