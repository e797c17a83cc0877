import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Controls.Material

// The window: one dark theme, the title, and a stack of pages with the Home screen at the
// bottom. Every page is laid out right-to-left exactly when the language is Arabic.
ApplicationWindow {
    id: window

    width: 480
    height: 860
    minimumWidth: 340
    minimumHeight: 520
    visible: true
    title: "Skimlane : Fast Files Share"
    color: Theme.background
    font.family: Theme.bodyFont

    Material.theme: Material.Dark
    Material.primary: Theme.primary
    Material.accent: Theme.secondary
    Material.background: Theme.background
    Material.foreground: "white"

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
