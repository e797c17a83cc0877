import QtQuick
import Skimlane.Common

// An icon on a round backdrop tinted with its accent: the badge of rows and cards.
Rectangle {
    id: badge

    property string iconName
    property color accent: Theme.textPrimary
    property int iconSize: Theme.iconMedium
    // How strongly the accent tints the backdrop.
    property real tint: 0.12
    property bool ringed

    implicitWidth: Theme.badgeSize
    implicitHeight: Theme.badgeSize
    radius: width / 2
    color: Qt.alpha(accent, tint)
    border.width: ringed ? Theme.hairline : 0
    border.color: Qt.alpha(accent, 0.4)

    AppIcon {
        anchors.centerIn: parent
        name: badge.iconName
        size: badge.iconSize
        color: badge.accent
    }
}
