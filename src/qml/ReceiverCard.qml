import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The receiver's address, typed by hand.
Card {
    id: card

    required property SendScreenState send

    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 8
        PlainLabel {
            Layout.fillWidth: true
            text: I18n.tr("receiver_information")
            font.family: Theme.headingFont
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            horizontalAlignment: Text.AlignLeft
        }
        PlainLabel {
            Layout.fillWidth: true
            text: I18n.tr("receiver_ip_instruction")
            font.pixelSize: 12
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
            Accessible.name: placeholderText
            onTextEdited: card.send.ipText = text
        }
    }
}
