import QtQuick
import Skimlane.Common
import QtQuick.Controls

// A card the whole of which reacts to a click; screen readers hear accessibleName.
AbstractButton {
    id: control

    property string accessibleName
    // What screen readers take it for: a button, or a choice (check box, radio button). Qt 6.4
    // puts a control's own role on the bus whatever Accessible.role says; qml_accessibility.h
    // puts this one there.
    property int accessibleRole: Accessible.Button
    property color color: Theme.surface
    property color borderColor: Theme.border
    property int radius: Theme.cardRadius

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: accessibleRole
    Accessible.name: accessibleName

    background: Rectangle {
        color: control.color
        radius: control.radius
        border.width: control.visualFocus ? 2 : 1
        border.color: control.visualFocus ? Theme.cyan : control.borderColor
        PressOverlay {
            pressed: control.pressed
            hovered: control.hovered
        }
    }

    // Enter activates, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
