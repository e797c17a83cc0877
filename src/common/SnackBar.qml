import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// A short message at the bottom centre, red for errors and deletions, blue-grey for list
// changes; it goes by itself after two seconds. A message with an action (Undo) stays longer
// and shows the action's button after the text.
Popup {
    id: snack

    property string text
    property bool isError: false
    property string actionText
    signal actionTriggered()

    function show(message: string, error: bool) {
        actionText = ""
        text = message
        isError = error
        open()
        hideTimer.interval = 2000
        hideTimer.restart()
    }
    function offer(message: string, action: string) {
        actionText = action
        text = message
        isError = false
        open()
        hideTimer.interval = 6000
        hideTimer.restart()
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - Theme.spacingXl
    width: Math.min(Theme.snackMaxWidth, parent.width - 2 * Theme.spacingL)
    padding: Theme.spacingM
    topPadding: snack.actionText === "" ? Theme.spacingM : Theme.spacingXs
    bottomPadding: topPadding
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false

    background: Rectangle {
        color: snack.isError ? Theme.snackError : Theme.snackInfo
        radius: Theme.controlRadius
    }
    contentItem: RowLayout {
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingS
        PlainLabel {
            Layout.fillWidth: true
            text: snack.text
            color: "white"
            wrapMode: Text.Wrap
            font.pixelSize: Theme.fontBody
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
            // Screen readers speak a notification as it shows.
            Accessible.role: Accessible.Notification
            Accessible.name: snack.text
        }
        // Made only with an action, so that it has its place on the accessibility bus.
        Loader {
            active: snack.actionText !== ""
            visible: active
            sourceComponent: TextButton {
                objectName: "snackAction"
                text: snack.actionText
                textColor: Theme.cyan
                focusPolicy: Qt.NoFocus
                onClicked: {
                    snack.close()
                    snack.actionTriggered()
                }
            }
        }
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
