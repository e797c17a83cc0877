import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// Whether the server listens (tethering icon, cyan) and the status line, which the keys reach
// so that screen readers tell it (the device's name while waiting, then the transfer's state).
Card {
    id: card

    property bool serverRunning
    property string text
    property bool failed

    function focusText(reason: int) {
        status.forceActiveFocus(reason)
    }

    implicitHeight: row.implicitHeight + 2 * Theme.spacingL

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: Theme.spacingL }
        spacing: Theme.spacingM
        AppIcon {
            name: card.serverRunning ? "wifi_tethering" : "portable_wifi_off"
            color: card.serverRunning ? Theme.cyan : Theme.textDisabled
        }
        TextStop {
            id: status
            objectName: "receiveStatus"
            Layout.fillWidth: true
            name: card.text
            contentItem: PlainLabel {
                text: card.text
                color: card.failed ? Theme.red : Theme.textPrimary
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Accessible.ignored: true
            }
        }
    }
}
