import QtQuick
import Skimlane.Common
import QtQuick.Controls

// A round button showing only an icon; screen readers hear accessibleName, the mouse sees it
// as a tooltip.
ToolButton {
    id: control

    required property string iconName
    required property string accessibleName
    // What the mouse sees on hover; the accessible name may say more (the file it acts on).
    property string toolTipText: accessibleName
    property color iconColor: Theme.textPrimary
    property int iconSize: Theme.iconMedium

    implicitWidth: Theme.controlHeight
    implicitHeight: Theme.controlHeight
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : Theme.textDisabled
    }
    // A ring where the keyboard is, as every other control shows it.
    background: Rectangle {
        radius: width / 2
        color: "transparent"
        border.width: control.visualFocus ? Theme.focusWidth : 0
        border.color: Theme.cyan
        PressOverlay {
            pressed: control.pressed
            hovered: control.hovered
        }
    }
    Accessible.name: accessibleName
    // Made only while hovered, and not again after a press until the pointer leaves, as desktop
    // tooltips do: it would lie over the menu or sheet the press opened.
    property bool toolTipPressedAway: false
    onPressedChanged: if (pressed) toolTipPressedAway = true
    onHoveredChanged: if (!hovered) toolTipPressedAway = false
    Loader {
        active: control.hovered && !control.toolTipPressedAway && control.toolTipText.length > 0
        sourceComponent: ToolTip {
            visible: true
            delay: 600
            text: control.toolTipText
            parent: control
            closePolicy: Popup.NoAutoClose
        }
    }

    // Enter activates, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
