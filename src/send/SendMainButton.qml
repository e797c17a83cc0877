import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls

// Starts the run, or resumes it for the files that did not arrive.
Button {
    id: mainButton

    required property SendScreenState send

    // Why it cannot start yet, or nothing when it can.
    readonly property string unavailableReason: send.canStart ? ""
        : send.fileCount === 0 ? I18n.tr("please_select_files")
        : send.hasSuccessfulFiles && send.unsentFilesCount === 0
          ? I18n.tr("all_files_sent", [["count", send.fileCount]])
          : I18n.tr("please_select_device_or_ip")
    readonly property bool ready: unavailableReason === ""

    objectName: "mainButton"
    implicitHeight: Theme.mainButtonHeight
    // Never disabled, so that the keys and screen readers reach it and learn why it waits; it
    // looks disabled until it can start, and a press tells the reason.
    Accessible.description: unavailableReason
    text: send.hasSuccessfulFiles ? I18n.tr("resume_share", [["count", send.unsentFilesCount]])
                                  : I18n.tr("start_share", [["count", send.fileCount]])
    onClicked: {
        // With every file sent there is nothing to tell: the button says so.
        if (!send.hasSuccessfulFiles || send.unsentFilesCount > 0)
            send.startTransfer()
    }
    contentItem: PlainLabel {
        text: mainButton.text
        color: "white"
        opacity: mainButton.ready ? 1 : 0.2
        font.family: Theme.headingFont
        font.pixelSize: Theme.fontHeading
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.controlRadius
        color: mainButton.ready ? Theme.indigo : Qt.alpha(Theme.indigo, 0.3)
        border.width: mainButton.visualFocus ? Theme.focusWidth : 0
        border.color: Theme.cyan
        PressOverlay {
            pressed: mainButton.pressed && mainButton.ready
            hovered: mainButton.hovered && mainButton.ready
        }
    }
    // Enter activates, as Space does.
    Keys.onReturnPressed: mainButton.clicked()
    Keys.onEnterPressed: mainButton.clicked()
    HoverHandler { cursorShape: mainButton.ready ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
