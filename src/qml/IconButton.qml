import QtQuick
import Skimlane
import QtQuick.Controls

// A round button showing only an icon; screen readers hear accessibleName, the mouse sees it
// as a tooltip.
ToolButton {
    id: control

    required property string iconName
    required property string accessibleName
    property color iconColor: Theme.textPrimary
    property int iconSize: 22

    implicitWidth: 40
    implicitHeight: 40
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled ? control.iconColor : Theme.textDisabled
    }
    Accessible.name: accessibleName
    ToolTip.visible: hovered && accessibleName.length > 0
    ToolTip.text: accessibleName
    ToolTip.delay: 600

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
