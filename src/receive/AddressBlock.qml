pragma ComponentBehavior: Bound
import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The address shown large, and a chip per address when there are several.
ColumnLayout {
    id: block

    required property ReceiveScreenState receive

    spacing: Theme.spacingS

    // The keys stop on the address, which screen readers tell with its caption.
    TextStop {
        id: address
        objectName: "receiveAddress"
        Layout.fillWidth: true
        name: block.receive.selectedIp.length > 0 ? block.receive.selectedIp : I18n.tr("loading_ip")
        description: I18n.tr("receiver_ip_address")
        contentItem: PlainLabel {
            text: address.name
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontHero
            font.weight: Font.Bold
            color: Theme.textPrimary
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }
    PlainLabel {
        Layout.fillWidth: true
        Accessible.ignored: true
        text: I18n.tr("receiver_ip_address")
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: Theme.fontCaption
        color: Theme.textSecondary
    }
    PlainLabel {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingM
        visible: block.receive.ipAddresses.length > 1
        // Each chip carries it for screen readers.
        Accessible.ignored: true
        text: I18n.tr("choose_reachable_ip")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontCaption
        color: Theme.textSecondary
    }
    Flow {
        Layout.fillWidth: true
        visible: block.receive.ipAddresses.length > 1
        spacing: Theme.spacingS
        // Centres the chips as a group.
        leftPadding: Math.max(0, (width - chipsWidth()) / 2)

        function chipsWidth(): real {
            let total = 0
            for (let i = 0; i < chips.count; ++i)
                total += chips.itemAt(i).width + (i > 0 ? spacing : 0)
            return Math.min(total, width)
        }

        Repeater {
            id: chips
            model: block.receive.ipAddresses
            delegate: AddressChip {
                required property string modelData
                text: modelData
                Accessible.description: I18n.tr("choose_reachable_ip")
                checked: modelData === block.receive.selectedIp
                onClicked: block.receive.selectedIp = modelData
            }
        }
    }
}
