import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// A sender asks to send files: Reject or Accept. One dialog per request, made afresh for each:
// only an answer, or the end of its request, closes it. The keys start on Reject, the safe
// choice; Escape rejects too, and never reaches the page behind. Accept takes nothing in the
// dialog's first half second, so that a click meant for what was there before cannot accept
// it. The name shows at most a line or two; the screen reader reads it whole.
AppDialog {
    id: dialog

    required property RequestQuestion question
    signal answered(bool accept)
    property bool armed: false

    closePolicy: Popup.NoAutoClose
    title: I18n.tr("receive_request_title")
    iconName: "download"
    // Never beyond the window, however the texts come.
    height: parent ? Math.min(implicitHeight, parent.height - 2 * Theme.spacingL) : implicitHeight

    function answer(accept: bool) {
        if (accept && !armed)
            return
        close()
        answered(accept)
    }

    onOpened: rejectButton.forceActiveFocus(Qt.TabFocusReason)
    Timer {
        interval: 500
        running: dialog.opened
        onTriggered: dialog.armed = true
    }
    Shortcut {
        sequences: ["Escape", StandardKey.Back]
        enabled: dialog.opened
        onActivated: dialog.answer(false)
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacingS
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        PlainLabel {
            id: message
            objectName: "requestMessage"
            Layout.fillWidth: true
            text: I18n.tr("receive_request_message", [["sender", dialog.question.sender]])
            Accessible.description: dialog.question.senderInFull
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignLeft
            // The whole name (bounded), as plain text: the sender chose it.
            toolTipText: dialog.question.senderInFull !== dialog.question.sender
                         ? dialog.question.senderInFull.substring(0, 1000) : text
        }
        // Who asks, by address, and how many files: a name is whatever the sender chose.
        PlainLabel {
            objectName: "requestDetails"
            Layout.fillWidth: true
            text: dialog.question.details
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            horizontalAlignment: Text.AlignLeft
        }
        // Nothing is stored until the folder can take the files.
        Loader {
            Layout.fillWidth: true
            active: dialog.question.folderProblem !== ""
            visible: active
            sourceComponent: ColumnLayout {
                spacing: Theme.spacingXs
                PlainLabel {
                    objectName: "requestFolderProblem"
                    Layout.fillWidth: true
                    text: dialog.question.folderProblem
                    wrapMode: Text.Wrap
                    maximumLineCount: 5
                    elide: Text.ElideRight
                    color: Theme.red
                    font.pixelSize: Theme.fontCaption
                    horizontalAlignment: Text.AlignLeft
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: Theme.spacingXs
                    TextButton {
                        text: I18n.tr("choose_folder")
                        textColor: Theme.cyan
                        onClicked: folderDialog.open()
                    }
                    TextButton {
                        text: I18n.tr("use_default_folder")
                        textColor: Theme.cyan
                        onClicked: dialog.question.useDefaultFolder()
                    }
                }
            }
        }
    }
    footer: DialogButtons {
        TextButton {
            id: rejectButton
            text: I18n.tr("reject")
            textColor: Theme.red
            onClicked: dialog.answer(false)
        }
        FilledButton {
            text: I18n.tr("accept")
            enabled: dialog.question.folderProblem === ""
            onClicked: dialog.answer(true)
        }
    }
    FolderDialog {
        id: folderDialog
        // A pop-up has no window of its own to find: the overlay it shows on has.
        parentWindow: dialog.parent ? dialog.parent.Window.window : null
        title: I18n.tr("received_files_folder")
        onAccepted: dialog.question.chooseFolder(selectedFolder)
    }
}
