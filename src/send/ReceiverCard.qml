import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The receiver's address, typed by hand.
Card {
    id: card

    required property SendScreenState send

    implicitHeight: content.implicitHeight + 2 * Theme.spacingL

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
        spacing: Theme.spacingS
        CardHeading {
            id: heading
            Layout.fillWidth: true
            text: I18n.tr("receiver_information")
        }
        PlainLabel {
            Layout.fillWidth: true
            text: I18n.tr("receiver_ip_instruction")
            font.pixelSize: Theme.fontCaption
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        TextField {
            objectName: "addressField"
            Layout.fillWidth: true
            text: card.send.ipText
            placeholderText: I18n.tr("ip_example")
            enabled: !card.send.isTransferring
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            Material.accent: Theme.cyan
            // Named by what it is, not by its example.
            Accessible.name: heading.text
            Accessible.description: I18n.tr("receiver_ip_instruction")
            onTextEdited: card.send.ipText = text
        }
    }
}
