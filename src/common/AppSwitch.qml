import QtQuick
import QtQuick.Controls
import Skimlane.Common

// An on/off switch drawn without shader effects, so it looks the same on every renderer.
Switch {
    id: control

    property color onColor: Theme.cyan

    indicator: Rectangle {
        implicitWidth: Theme.switchWidth
        implicitHeight: Theme.switchHeight
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: height / 2
        color: control.checked ? Qt.alpha(control.onColor, 0.5) : Qt.rgba(1, 1, 1, 0.18)
        border.width: control.visualFocus ? Theme.focusWidth : 0
        border.color: "white"
        opacity: control.enabled ? 1 : 0.38
        Behavior on color { ColorAnimation { duration: Theme.durationShort } }

        Rectangle {
            // The knob sits inside the track with a thin rim all round.
            width: parent.height - 2 * Theme.spacingXxs
            height: width
            radius: width / 2
            y: Theme.spacingXxs
            x: control.checked ? parent.width - width - Theme.spacingXxs : Theme.spacingXxs
            color: control.checked ? control.onColor : Theme.lightGrey
            Behavior on x { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
        }
    }
    // Enter switches, as Space does.
    Keys.onReturnPressed: {
        toggle()
        toggled()
    }
    Keys.onEnterPressed: {
        toggle()
        toggled()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
