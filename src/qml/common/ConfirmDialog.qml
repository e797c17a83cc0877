import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// Asks before something is deleted for good: Cancel, or a red Delete that confirms. A click
// outside or Escape counts as Cancel.
Dialog {
    id: dialog

    property string message
    property string dismissText: I18n.tr("cancel")
    property string confirmText: I18n.tr("delete_confirm_action")
    signal confirmed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    Overlay.modal: Rectangle { color: Qt.rgba(0.01, 0.02, 0.05, 0.6) }
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    focus: true

    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.border
    }
    header: PlainLabel {
        text: dialog.title
        padding: 20
        bottomPadding: 0
        font.family: Theme.headingFont
        font.pixelSize: 20
        font.bold: true
        color: Theme.textPrimary
        wrapMode: Text.Wrap
        LayoutMirroring.enabled: AppContext.rightToLeft
        horizontalAlignment: Text.AlignLeft
    }
    contentItem: PlainLabel {
        text: dialog.message
        wrapMode: Text.Wrap
        color: Theme.textSecondary
        LayoutMirroring.enabled: AppContext.rightToLeft
        horizontalAlignment: Text.AlignLeft
    }
    footer: Item {
        implicitHeight: 68
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        RowLayout {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 8
            TextButton {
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
}
