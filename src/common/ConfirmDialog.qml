import QtQuick
import Skimlane.Common
import QtQuick.Controls

// Asks before something is deleted for good: Cancel, or a red Delete that confirms. A click
// outside or Escape counts as Cancel.
AppDialog {
    id: dialog

    property string message
    property string dismissText: I18n.tr("cancel")
    property string confirmText: I18n.tr("delete_confirm_action")
    signal confirmed()

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The keys start on the safe answer.
    initialFocusItem: cancelButton

    contentItem: PlainLabel {
        LayoutMirroring.enabled: AppContext.rightToLeft
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        horizontalAlignment: Text.AlignLeft
    }
    footer: DialogButtons {
        TextButton {
            id: cancelButton
            objectName: "cancelButton"
            text: dialog.dismissText
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "deleteButton"
            text: dialog.confirmText
            fillColor: Theme.red
            textColor: "white"
            onClicked: {
                dialog.close()
                dialog.confirmed()
            }
        }
    }
}
