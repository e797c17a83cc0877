import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Layouts

// A setting in the menu sheet: the menu row's badge and text, with a switch in place of the
// arrow. The switch carries the row's name for screen readers and the keyboard.
Rectangle {
    id: switchRow

    property string text
    property string iconName
    property color accent
    property bool checked
    signal toggled(bool checked)

    Layout.fillWidth: true
    implicitHeight: row.implicitHeight + 2 * Theme.spacingM
    radius: Theme.rowRadius
    color: Qt.rgba(1, 1, 1, 0.03)
    border.width: Theme.hairline
    border.color: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spacingM
        spacing: Theme.spacingM
        IconBadge {
            iconName: switchRow.iconName
            accent: switchRow.accent
            ringed: true
        }
        // The switch carries it for screen readers.
        PlainLabel {
            Layout.fillWidth: true
            Accessible.ignored: true
            text: switchRow.text
            font.bold: true
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        AppSwitch {
            objectName: switchRow.objectName + "Switch"
            checked: switchRow.checked
            Accessible.name: switchRow.text
            // Shows the setting again after the click, which a refused change leaves as it was.
            onToggled: {
                switchRow.toggled(checked)
                checked = Qt.binding(() => switchRow.checked)
            }
        }
    }
}
