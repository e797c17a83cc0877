import QtQuick
import Skimlane.Common

// The one light wash a control shows while hovered and pressed; it fills its parent and follows
// its corners.
Rectangle {
    property bool pressed
    property bool hovered

    anchors.fill: parent
    radius: parent.radius
    color: Theme.overlayTint
    opacity: pressed ? Theme.pressedOpacity : hovered ? Theme.hoveredOpacity : 0
    Behavior on opacity { NumberAnimation { duration: Theme.durationShort } }
}
