import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Controls
import QtQuick.Layouts

// The kinds of local network a transfer works over.
BottomSheet {
    title: I18n.tr("supported_connections")

    PlainLabel {
        Layout.fillWidth: true
        text: I18n.tr("supported_connections_desc")
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    InfoCard {
        iconName: "wifi"
        accent: Theme.cyan
        title: I18n.tr("wifi_hotspot")
        description: I18n.tr("wifi_hotspot_desc")
    }
    InfoCard {
        iconName: "usb"
        accent: Theme.amber
        title: I18n.tr("usb_tethering")
        description: I18n.tr("usb_tethering_desc")
    }
    InfoCard {
        iconName: "settings_ethernet"
        accent: Theme.purple
        title: I18n.tr("ethernet_lan")
        description: I18n.tr("ethernet_lan_desc")
    }
    InfoCard {
        iconName: "vpn_lock"
        accent: Theme.green
        title: I18n.tr("vpn_mesh")
        description: I18n.tr("vpn_mesh_desc")
    }
}
