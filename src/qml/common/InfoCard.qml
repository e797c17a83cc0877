import QtQuick
import Skimlane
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
    implicitHeight: content.implicitHeight + 28
    radius: Theme.rowRadius

    RowLayout {
        id: content
        anchors { fill: parent; margins: 14 }
        spacing: 14
        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: Theme.badgeSize
            implicitHeight: Theme.badgeSize
            radius: width / 2
            color: Qt.alpha(card.accent, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: card.iconName
                color: card.accent
            }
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
