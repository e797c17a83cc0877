import QtQuick
import QtQuick.Controls
import Skimlane.Common

// A button filled with its colour, for the one action a dialog or card leads to.
Button {
    id: control

    property color fillColor: Theme.cyan
    property color textColor: "black"

    font.family: Theme.headingFont
    font.weight: Font.Bold
    font.capitalization: Font.MixedCase
    leftPadding: Theme.spacingL
    rightPadding: Theme.spacingL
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
    background: Rectangle {
        radius: Theme.controlRadius
        color: control.enabled ? control.fillColor : Qt.rgba(1, 1, 1, 0.12)
        border.width: control.visualFocus ? 2 : 0
        border.color: "white"
        PressOverlay {
            pressed: control.pressed
            hovered: control.hovered
        }
    }
    // Enter activates, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
