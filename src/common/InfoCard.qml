import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// A card of an information sheet: a round badge, a bold title and a smaller description, with
// room at the end for an action.
Card {
    id: card

    property string title
    property string description
    property string iconName
    property color accent
    default property alias trailing: trailingSlot.data

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 2 * Theme.spacingM
    radius: Theme.rowRadius

    RowLayout {
        id: content
        anchors { fill: parent; margins: Theme.spacingM }
        spacing: Theme.spacingM
        IconBadge {
            Layout.alignment: Qt.AlignTop
            iconName: card.iconName
            accent: card.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            PlainLabel {
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: card.description
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            id: trailingSlot
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            visible: children.length > 0
        }
    }
}
