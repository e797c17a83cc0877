import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts

// The page from which files are sent: the batch, the receivers (heard or typed), the run's
// progress and the button that starts it. Files dropped on the page join the batch.
Page {
    id: page

    // The Home screen reloads its list when this page goes.
    signal closed()
    StackView.onRemoved: closed()

    // Tests and the gallery reach the state through this.
    readonly property alias screenState: sendState

    background: Rectangle { color: Theme.background }

    // During a run, leaving asks first.
    function goBack() {
        if (sendState.isTransferring)
            guard.open()
        else
            page.StackView.view.pop()
    }

    header: ScreenTitleBar {
        title: I18n.tr("send_files")
        onBackClicked: page.goBack()
    }

    SendScreenState {
        id: sendState
        filePicker: dialogPicker
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
    }
    Component.onCompleted: sendState.start()

    DialogFilePicker {
        id: dialogPicker
        onDialogRequested: fileDialog.open()
    }
    // The desktop's own dialog where the platform has one (the XDG portal, the macOS panel),
    // else Qt's; a full path can always be typed into it.
    FileDialog {
        id: fileDialog
        title: I18n.tr("files")
        fileMode: FileDialog.OpenFiles
        currentFolder: dialogPicker.startFolder
        onAccepted: dialogPicker.accept(selectedFiles)
        onRejected: dialogPicker.dismiss()
    }

    DropArea {
        anchors.fill: parent
        enabled: !sendState.isTransferring
        onEntered: drag => drag.accepted = drag.hasUrls
        onDropped: drop => {
            sendState.addDroppedUrls(drop.urls)
            drop.acceptProposedAction()
        }
    }

    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spacingL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            // The column keeps a readable width on a wide window.
            x: (flick.width - width) / 2
            y: 8
            width: Math.min(flick.width - 32, Theme.contentMaxWidth)
            spacing: 16
            LayoutMirroring.enabled: AppContext.rightToLeft
            LayoutMirroring.childrenInherit: true

            SendFilesCard {
                Layout.fillWidth: true
                send: sendState
            }
            DevicesCard {
                visible: !sendState.isManualIp
                Layout.fillWidth: true
                send: sendState
            }
            CardButton {
                objectName: "modeToggle"
                Layout.fillWidth: true
                enabled: !sendState.isTransferring
                padding: 14
                radius: Theme.controlRadius
                color: "transparent"
                accessibleName: modeLabel.text
                onClicked: sendState.toggleManualIp()
                contentItem: RowLayout {
                    spacing: 8
                    PlainLabel {
                        id: modeLabel
                        Layout.fillWidth: true
                        text: I18n.tr(sendState.isManualIp ? "use_auto_scan" : "enter_ip_manually")
                        color: Theme.cyan
                        font.weight: Font.DemiBold
                        horizontalAlignment: Text.AlignHCenter
                    }
                    AppIcon {
                        name: sendState.isManualIp ? "wifi_tethering" : "keyboard_arrow_down"
                        size: 20
                        color: Theme.cyan
                    }
                }
            }
            ReceiverCard {
                visible: sendState.isManualIp
                Layout.fillWidth: true
                send: sendState
            }
            SendStatusPanel {
                visible: sendState.isTransferring || sendState.run.phase === Transfer.Completed
                         || sendState.run.phase === Transfer.Error
                Layout.fillWidth: true
                send: sendState
            }
        }
    }

    // The main button stays on screen however long the page is: the page scrolls, the bar not.
    footer: Loader {
        active: !sendState.isTransferring
        visible: active
        sourceComponent: Rectangle {
            implicitHeight: Theme.mainButtonHeight + 2 * Theme.spacingM
            color: Theme.background
            SendMainButton {
                x: (parent.width - width) / 2
                y: Theme.spacingM
                width: Math.min(parent.width - 2 * Theme.spacingL, Theme.contentMaxWidth)
                send: sendState
            }
        }
    }

    ConfirmDialog {
        id: guard
        objectName: "cancelGuard"
        title: I18n.tr("cancel_transfer")
        message: I18n.tr("cancel_transfer_desc")
        dismissText: I18n.tr("stay")
        confirmText: I18n.tr("cancel")
        onConfirmed: {
            sendState.cancelTransfer()
            page.StackView.view.pop()
        }
    }
    SnackBar {
        id: snackBar
    }
}
