import QtQuick
import QtQuick.Controls
import Skimlane.Common

// A quiet button: its text in a colour, no fill until hovered.
Button {
    id: control

    property color textColor: Theme.textPrimary

    flat: true
    font.family: Theme.headingFont
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    leftPadding: Theme.spacingM
    rightPadding: Theme.spacingM
    topInset: 0
    bottomInset: 0
    implicitHeight: Theme.controlHeight

    contentItem: PlainText {
        text: control.text
        font: control.font
        color: control.enabled ? control.textColor : Theme.textDisabled
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    // The ring stays whole while the fill fades in and out under it.
    background: Rectangle {
        radius: Theme.controlRadius
        color: "transparent"
        border.width: control.visualFocus ? Theme.focusWidth : 0
        border.color: control.textColor
        PressOverlay {
            pressed: control.pressed
            hovered: control.hovered
            color: control.textColor
        }
    }
    // Enter activates, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
