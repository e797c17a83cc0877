import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// Whether the server listens (tethering icon, cyan) and the status line.
Card {
    id: card

    property bool serverRunning
    property string text
    property bool failed

    implicitHeight: row.implicitHeight + 2 * Theme.spacingL

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacingL }
        spacing: Theme.spacingM
        AppIcon {
            name: card.serverRunning ? "wifi_tethering" : "portable_wifi_off"
            color: card.serverRunning ? Theme.cyan : Theme.textDisabled
        }
        PlainLabel {
            Layout.fillWidth: true
            text: card.text
            color: card.failed ? Theme.red : Theme.textPrimary
            font.pixelSize: Theme.fontBody
            font.weight: Font.Medium
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
    }
}
