import QtQuick
import Qt.labs.platform as Platform
import Skimlane
import Skimlane.Common
import Skimlane.Desktop

// The tray's icon while the program receives in the background: a click or Show brings the
// window back, Quit ends the program.
Platform.SystemTrayIcon {
    visible: available
    icon.source: "qrc:/icons/64x64/skimlane.png"
    tooltip: "Skimlane"
    onActivated: reason => {
        if (reason === Platform.SystemTrayIcon.Trigger)
            BackgroundMode.requestShow()
    }
    menu: Platform.Menu {
        Platform.MenuItem {
            text: I18n.tr("tray_show")
            onTriggered: BackgroundMode.requestShow()
        }
        Platform.MenuItem {
            text: I18n.tr("tray_quit")
            onTriggered: BackgroundMode.requestQuit()
        }
    }
}
