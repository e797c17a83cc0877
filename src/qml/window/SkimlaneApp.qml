import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Controls.Material

// The window: one dark theme, the title, and a stack of pages with the Home screen at the
// bottom. Every page is laid out right-to-left exactly when the language is Arabic.
ApplicationWindow {
    id: window

    visible: true
    title: "Skimlane : Fast Files Share"
    color: Theme.background
    font.family: Theme.bodyFont

    Material.theme: Material.Dark
    Material.primary: Theme.indigo
    Material.accent: Theme.cyan
    Material.background: Theme.background
    Material.foreground: "white"

    // Size and place: fitted to the screen, remembered in the preferences.
    WindowPlacement { window: window }

    // The page on top may keep the window open to ask first (a running send).
    onClosing: close => close.accepted = !stack.currentItem.confirmClose || stack.currentItem.confirmClose()

    StackView {
        id: stack
        anchors.fill: parent
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        initialItem: HomeScreen {}
    }

    // Files given to the program join the open Send screen, or open one.
    Connections {
        target: AppContext
        function onFilesHandedOver(urls) {
            if (stack.currentItem.objectName === "sendScreen")
                stack.currentItem.addFiles(urls)
            else
                stack.push(Qt.resolvedUrl("SendScreen.qml"), { initialUrls: urls })
        }
    }
}
