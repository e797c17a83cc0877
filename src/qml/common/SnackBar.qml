import QtQuick
import Skimlane
import QtQuick.Controls

// A short message at the bottom centre, red for errors and deletions, blue-grey for list
// changes; it goes by itself after two seconds.
Popup {
    id: snack

    property string text
    property bool isError: false

    function show(message: string, error: bool) {
        text = message
        isError = error
        open()
        hideTimer.restart()
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - Theme.spacingXl
    width: Math.min(Theme.snackMaxWidth, parent.width - 2 * Theme.spacingL)
    padding: Theme.spacingM
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false

    background: Rectangle {
        color: snack.isError ? Theme.snackError : Theme.snackInfo
        radius: Theme.controlRadius
    }
    contentItem: PlainLabel {
        text: snack.text
        color: "white"
        wrapMode: Text.Wrap
        font.pixelSize: Theme.fontBody
        LayoutMirroring.enabled: AppContext.rightToLeft
        horizontalAlignment: Text.AlignLeft
        // Screen readers speak a notification as it shows.
        Accessible.role: Accessible.Notification
        Accessible.name: snack.text
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 180; easing.type: Easing.OutCubic }
    }

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: snack.close()
    }
}
