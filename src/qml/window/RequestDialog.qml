import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// A sender asks to send files: Reject or Accept. Only an answer, or the end of the request,
// closes it. The keys start on Reject, the safe choice; Escape rejects too, and never reaches
// the page behind.
AppDialog {
    id: dialog

    property string sender
    property string address
    property int fileCount: 1
    signal answered(bool accept)

    closePolicy: Popup.NoAutoClose
    title: I18n.tr("receive_request_title")
    iconName: "download"

    function answer(accept: bool) {
        close()
        answered(accept)
    }

    onOpened: rejectButton.forceActiveFocus(Qt.TabFocusReason)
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
            Layout.fillWidth: true
            text: I18n.tr("receive_request_message", [["sender", dialog.sender]])
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignLeft
        }
        // Who asks, by address too: a name is whatever the sender chose to announce.
        PlainLabel {
            objectName: "requestDetails"
            Layout.fillWidth: true
            visible: text !== ""
            text: [dialog.address,
                   dialog.fileCount > 1 ? I18n.tr("request_file_count", [["count", dialog.fileCount]])
                                        : ""].filter(part => part !== "").join(" · ")
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            horizontalAlignment: Text.AlignLeft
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
            onClicked: dialog.answer(true)
        }
    }
}
