import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Controls
import QtQuick.Layouts

// One row of the menu sheet: a round badge in its accent colour, the text, a forward arrow.
CardButton {
    id: menuRow

    property string iconName
    property color accent
    // A second line under the text (a path, say); none when empty.
    property string detail

    Layout.fillWidth: true
    accessibleName: text
    padding: Theme.spacingM
    radius: Theme.rowRadius
    color: Qt.rgba(1, 1, 1, 0.03)

    contentItem: RowLayout {
        spacing: Theme.spacingM
        IconBadge {
            iconName: menuRow.iconName
            accent: menuRow.accent
            ringed: true
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            PlainLabel {
                Layout.fillWidth: true
                text: menuRow.text
                font.bold: true
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                visible: menuRow.detail !== ""
                text: menuRow.detail
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
        ForwardArrow {}
    }
}
