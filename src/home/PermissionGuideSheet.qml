import QtQuick
import Skimlane.Common
import Skimlane.Home
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The lock-screen permission guide. Its two marks live only as long as one opening.
BottomSheet {
    id: sheet

    required property HomeScreenState state
    property bool batteryAllowed: false
    property bool notificationsAllowed: false

    function openFresh() {
        batteryAllowed = state.requestIgnoreBatteryOptimizations()
        notificationsAllowed = false
        open()
    }

    title: I18n.tr("lock_permission_guide")

    PlainLabel {
        Layout.fillWidth: true
        text: I18n.tr("grant_permissions")
        color: Theme.textSecondary
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
    }
    PermissionCard {
        title: I18n.tr("ignore_battery")
        description: I18n.tr("battery_desc")
        pendingIcon: "battery_saver"
        pendingAccent: Theme.orange
        granted: sheet.batteryAllowed
        onAllowClicked: {
            sheet.state.requestIgnoreBatteryOptimizations()
            sheet.batteryAllowed = sheet.state.requestIgnoreBatteryOptimizations()
        }
    }
    PermissionCard {
        title: I18n.tr("foreground_notifications")
        description: I18n.tr("notifications_desc")
        pendingIcon: "notifications_active"
        pendingAccent: Theme.cyan
        granted: sheet.notificationsAllowed
        onAllowClicked: {
            sheet.state.requestIgnoreBatteryOptimizations()
            sheet.notificationsAllowed = true
        }
    }
}
