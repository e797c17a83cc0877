import QtQuick
import Skimlane
import QtQuick.Controls

// Starts the run, or resumes it for the files that did not arrive.
Button {
    id: mainButton

    required property SendScreenState send

    objectName: "mainButton"
    implicitHeight: Theme.mainButtonHeight
    enabled: send.canStart
    text: send.hasSuccessfulFiles ? I18n.tr("resume_share", [["count", send.unsentFilesCount]])
                                  : I18n.tr("start_share", [["count", send.fileCount]])
    onClicked: send.startTransfer()
    contentItem: PlainLabel {
        text: mainButton.text
        color: "white"
        opacity: mainButton.enabled ? 1 : 0.2
        font.family: Theme.headingFont
        font.pixelSize: Theme.fontHeading
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.controlRadius
        color: mainButton.enabled ? Theme.indigo : Qt.alpha(Theme.indigo, 0.3)
        border.width: mainButton.visualFocus ? Theme.focusWidth : 0
        border.color: Theme.cyan
        PressOverlay {
            pressed: mainButton.pressed
            hovered: mainButton.hovered
        }
    }
    // Enter activates, as Space does.
    Keys.onReturnPressed: mainButton.clicked()
    Keys.onEnterPressed: mainButton.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
