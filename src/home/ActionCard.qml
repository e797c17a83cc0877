import QtQuick
import Skimlane.Common
import Skimlane.Home
import QtQuick.Controls
import QtQuick.Layouts

// One of the two large cards of the Home screen: an icon, a title and a line under it.
CardButton {
    id: card

    property string title
    property string subtitle
    property string iconName
    property color gradientStart
    property color gradientEnd

    implicitHeight: Theme.actionCardHeight
    padding: Theme.spacingL
    accessibleName: title
    Accessible.description: subtitle
    borderColor: gradientStart === gradientEnd ? Theme.border : "transparent"

    background: Rectangle {
        radius: Theme.cardRadius
        border.width: card.visualFocus ? 2 : 1
        border.color: card.visualFocus ? Theme.cyan : card.borderColor
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: card.gradientStart }
            GradientStop { position: 1; color: card.gradientEnd }
        }
        PressOverlay {
            pressed: card.pressed
            hovered: card.hovered
        }
    }
    contentItem: ColumnLayout {
        spacing: Theme.spacingXs
        IconBadge {
            implicitWidth: Theme.badgeLarge
            implicitHeight: Theme.badgeLarge
            iconName: card.iconName
            iconSize: Theme.iconBadge
            accent: "white"
            tint: 0.15
        }
        Item { Layout.fillHeight: true }
        PlainLabel {
            Layout.fillWidth: true
            text: card.title
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontSubtitle
            font.weight: Font.DemiBold
            color: "white"
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.subtitle
            font.pixelSize: Theme.fontCaption
            color: Qt.rgba(1, 1, 1, 0.75)
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
