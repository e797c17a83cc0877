import QtQuick
import Skimlane.Common
import Skimlane.Desktop
import Skimlane.Sheets
import QtQuick.Layouts

// The Home screen's menu: each row closes the menu and then asks for its sheet.
BottomSheet {
    id: menu

    signal languageChosen()
    signal connectionsChosen()
    signal guideChosen()
    signal folderChosen()
    signal historyChosen()
    signal nameChosen()

    // Where received files go, shown under the folder row.
    property string receivedFolder
    // The name this device goes by, shown under its row.
    property string deviceName

    title: I18n.tr("menu")

    MenuRow {
        objectName: "languageRow"
        text: I18n.tr("language")
        iconName: "language"
        accent: Theme.lightGrey
        onClicked: { menu.close(); menu.languageChosen() }
    }
    MenuRow {
        objectName: "historyRow"
        text: I18n.tr("history")
        iconName: "history"
        accent: Theme.violet
        onClicked: { menu.close(); menu.historyChosen() }
    }
    MenuRow {
        objectName: "deviceNameRow"
        text: I18n.tr("device_name")
        detail: menu.deviceName
        iconName: "badge"
        accent: Theme.green
        onClicked: { menu.close(); menu.nameChosen() }
    }
    MenuRow {
        objectName: "folderRow"
        text: I18n.tr("received_files_folder")
        detail: menu.receivedFolder
        Accessible.description: menu.receivedFolder
        iconName: "folder_open"
        accent: Theme.amber
        onClicked: { menu.close(); menu.folderChosen() }
    }
    MenuSwitchRow {
        objectName: "keepReceivingRow"
        text: I18n.tr("keep_receiving_in_background")
        iconName: "download"
        accent: Theme.cyan
        checked: BackgroundMode.keepReceiving
        onToggled: checked => BackgroundMode.keepReceiving = checked
    }
    MenuSwitchRow {
        objectName: "startAtLoginRow"
        text: I18n.tr("start_at_login")
        iconName: "login"
        accent: Theme.violet
        checked: BackgroundMode.startAtLogin
        onToggled: checked => BackgroundMode.startAtLogin = checked
    }
    MenuRow {
        objectName: "connectionsRow"
        text: I18n.tr("supported_connections")
        iconName: "info"
        accent: Theme.indigo
        onClicked: { menu.close(); menu.connectionsChosen() }
    }
    MenuRow {
        objectName: "guideRow"
        text: I18n.tr("lock_permission_guide")
        iconName: "shield"
        accent: Theme.cyan
        onClicked: { menu.close(); menu.guideChosen() }
    }
}
