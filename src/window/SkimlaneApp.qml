import QtQuick
import Skimlane
import Skimlane.Common
import Skimlane.Desktop
import Skimlane.Home
import Skimlane.Send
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

    // Quit was chosen in the tray and the page on top asked first: its answer ends the program.
    property bool quitting: false

    // In the background closing only hides the window: a running send goes on, nothing is asked.
    // Otherwise the page on top may keep the window open to ask first (a running send).
    onClosing: close => {
        if (BackgroundMode.keepReceiving && !window.quitting)
            return
        const page = stack.currentItem
        close.accepted = !page.confirmClose || page.confirmClose()
        if (close.accepted && window.quitting)
            Qt.quit()
    }

    function quitFromTray() {
        const page = stack.currentItem
        if (page.confirmClose && !page.confirmClose()) {
            window.quitting = true
            BackgroundMode.requestShow()
            return
        }
        Qt.quit()
    }

    Connections {
        target: BackgroundMode
        function onShowRequested() { BackgroundMode.showWindow(window) }
        function onQuitRequested() { window.quitFromTray() }
    }
    // Only while receiving in the background, and only where the desktop has a tray.
    Instantiator {
        active: BackgroundMode.keepReceiving && BackgroundMode.trayAvailable
        delegate: TrayIcon {}
    }

    Component {
        id: sendScreen
        SendScreen {}
    }
    StackView {
        id: stack
        anchors.fill: parent
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        initialItem: HomeScreen {}
        // Screen readers go from the window straight to the page, a pane named by its title.
        Accessible.ignored: true
    }
    // Each page places the keys as it becomes the page on top, once the window has been active:
    // screen readers speak the window as it first activates, and then the control that takes
    // the keys after that. At that first activation the page's first control takes them, unless
    // a control already has them (a click that activated the window gave them).
    property bool keysPlaced: false
    onActiveChanged: {
        if (active && !keysPlaced) {
            keysPlaced = true
            Qt.callLater(window.placeFirstKeys)
        }
    }
    function placeFirstKeys() {
        const page = stack.currentItem
        const focused = window.activeFocusItem
        if (!page || (focused && focused !== page && focused !== window.contentItem))
            return
        const first = page.nextItemInFocusChain(true)
        if (first)
            first.forceActiveFocus(Qt.ActiveWindowFocusReason)
    }

    // Files given to the program join the open Send screen, or open one.
    Connections {
        target: AppContext
        function onFilesHandedOver(urls) {
            if (stack.currentItem.objectName === "sendScreen")
                stack.currentItem.addFiles(urls)
            else
                stack.push(sendScreen, { initialUrls: urls })
        }
    }
}
