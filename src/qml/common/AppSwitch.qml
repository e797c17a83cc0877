import QtQuick
import QtQuick.Controls
import Skimlane

// An on/off switch drawn without shader effects, so it looks the same on every renderer.
Switch {
    id: control

    property color onColor: Theme.cyan

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 12
        color: control.checked ? Qt.alpha(control.onColor, 0.5) : Qt.rgba(1, 1, 1, 0.18)
        border.width: control.visualFocus ? 2 : 0
        border.color: "white"
        opacity: control.enabled ? 1 : 0.38
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? control.onColor : "#CBD5E1"
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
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
