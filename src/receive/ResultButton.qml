import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// A wide button with an icon: filled in its colour, or outlined; screen readers hear its text.
AbstractButton {
    id: button

    property string iconName
    property color color: Theme.cyan
    property bool outlined: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Theme.controlHeight + Theme.spacingXs
    implicitWidth: row.implicitWidth + 2 * Theme.spacingL
    Accessible.role: Accessible.Button
    Accessible.name: text

    background: Rectangle {
        radius: Theme.controlRadius
        color: button.outlined ? "transparent" : button.color
        border.width: button.outlined || button.visualFocus ? (button.visualFocus ? 2 : 1) : 0
        border.color: button.visualFocus ? "white" : button.color
        PressOverlay {
            pressed: button.pressed
            hovered: button.hovered
            color: button.outlined ? button.color : Theme.overlayTint
        }
    }
    contentItem: Item {
        implicitHeight: row.implicitHeight
        RowLayout {
            id: row
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            spacing: Theme.spacingS
            AppIcon {
                name: button.iconName
                size: Theme.iconSmall
                color: button.outlined ? button.color : Theme.background
            }
            // The button carries it for screen readers, or says more (the file it opens).
            PlainLabel {
                Layout.fillWidth: true
                Accessible.ignored: true
                text: button.text
                elide: Text.ElideRight
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
                color: button.outlined ? button.color : Theme.background
            }
        }
    }

    // Enter activates, as Space does.
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
