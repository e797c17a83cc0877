import QtQuick
import Skimlane.Common
import Skimlane.Send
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
    // Files the program was given when it opened this page.
    property list<url> initialUrls

    objectName: "sendScreen"

    function addFiles(urls) {
        if (!sendState.isTransferring)
            sendState.addDroppedUrls(urls)
    }

    // A pane named by its title, not a tab: screen readers tell which screen the keys are on
    // (qml_accessibility.h puts the role on the bus).
    readonly property int accessibleRole: Accessible.Pane
    Accessible.name: I18n.tr("send_files")
    background: Rectangle { color: Theme.background }

    // During a run, leaving asks first.
    function goBack() {
        if (sendState.isTransferring)
            guard.open()
        else
            page.StackView.view.pop()
    }

    // The window asks before it closes: a running send is not dropped without a word.
    function confirmClose(): bool {
        if (!sendState.isTransferring)
            return true
        closeGuard.open()
        return false
    }

    header: ScreenTitleBar {
        title: I18n.tr("send_files")
        onBackClicked: page.goBack()
    }

    SendScreenState {
        id: sendState
        filePicker: dialogPicker
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
        onUndoOffered: text => snackBar.offer(text, I18n.tr("undo"))
        // The keys go on in the batch when the control that had them went with the files.
        onBatchChanged: Qt.callLater(page.keepFocusInBatch)
    }
    function keepFocusInBatch() {
        const focused = page.Window.activeFocusItem
        if (!focused || !focused.visible || !focused.activeFocusOnTab)
            filesCard.focusBatch()
    }
    Component.onCompleted: {
        sendState.start()
        addFiles(initialUrls)
    }
    // The keys start in the batch: the tile that chooses files, or the list.
    StackView.onActivated: Qt.callLater(page.keepFocusInBatch)

    // Keys work only while this page is on top and no dialog has them.
    readonly property bool takesKeys: page.StackView.status === StackView.Active
                                      && !guard.opened && !closeGuard.opened
                                      && !deleteConfirm.opened && !fileChooser.opened
                                      && !sendState.isReadingFiles
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: page.takesKeys
        onActivated: page.goBack()
    }
    Shortcut {
        sequences: [StandardKey.Undo]
        enabled: page.takesKeys && sendState.canUndo
        onActivated: page.undoRemoval()
    }
    function undoRemoval() {
        snackBar.close()
        sendState.undoRemoval()
    }
    Shortcut {
        sequence: StandardKey.Open
        enabled: page.takesKeys && !sendState.isTransferring
        onActivated: sendState.pickFiles()
    }

    DialogFilePicker {
        id: dialogPicker
        window: page.Window.window
        title: I18n.tr("files")
        onDialogRequested: folder => {
            if (platformDialog) {
                (folder ? folderDialog : fileDialog).open()
            } else {
                fileChooser.selectFolders = folder
                fileChooser.open()
            }
        }
    }
    // The desktop's own dialog where it has one (the XDG portal, GTK, KDE, the macOS panel).
    FileDialog {
        id: fileDialog
        title: I18n.tr("files")
        fileMode: FileDialog.OpenFiles
        currentFolder: dialogPicker.startFolder
        onAccepted: dialogPicker.accept(selectedFiles)
        onRejected: dialogPicker.dismiss()
    }
    FolderDialog {
        id: folderDialog
        title: I18n.tr("add_folder")
        currentFolder: dialogPicker.startFolder
        onAccepted: dialogPicker.accept([selectedFolder])
        onRejected: dialogPicker.dismiss()
    }
    // In folder mode it takes the folder it shows.
    FileChooserDialog {
        id: fileChooser
        objectName: "fileChooser"
        title: I18n.tr(selectFolders ? "add_folder" : "files")
        folder: dialogPicker.startFolder
        onAccepted: dialogPicker.accept(selectFolders ? [folder] : answer)
        onRejected: dialogPicker.dismiss()
        // The keys go on where they were, or in the batch when the control that had them went.
        onClosed: Qt.callLater(page.keepFocusInBatch)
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

    FocusFollower {
        id: follower
        flickable: flick
    }
    Flickable {
        id: flick
        objectName: "pageFlickable"

        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spacingL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            // The column keeps a readable width on a wide window.
            x: (flick.width - width) / 2
            y: Theme.spacingS
            width: Math.min(flick.width - 2 * Theme.spacingL, Theme.contentMaxWidth)
            spacing: Theme.spacingL
            LayoutMirroring.enabled: AppContext.rightToLeft
            LayoutMirroring.childrenInherit: true

            SendFilesCard {
                id: filesCard
                Layout.fillWidth: true
                send: sendState
                onDeleteAfterSendRequested: deleteConfirm.open()
            }
            // Cards that come and go are made when they show, so that screen readers learn
            // where their controls are.
            Loader {
                active: !sendState.isManualIp
                visible: active
                Layout.fillWidth: true
                sourceComponent: DevicesCard { send: sendState }
            }
            CardButton {
                objectName: "modeToggle"
                Layout.fillWidth: true
                enabled: !sendState.isTransferring
                padding: Theme.spacingM
                radius: Theme.controlRadius
                color: "transparent"
                // One name whatever the label says, the mode as its checked state: readers hear
                // the switch change rather than a control renamed under the keys.
                accessibleName: I18n.tr("enter_ip_manually")
                accessibleRole: Accessible.CheckBox
                checked: sendState.isManualIp
                Accessible.description: sendState.isManualIp ? modeLabel.text : ""
                onClicked: sendState.toggleManualIp()
                contentItem: RowLayout {
                    spacing: Theme.spacingS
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
                        size: Theme.iconSmall
                        color: Theme.cyan
                    }
                }
            }
            Loader {
                active: sendState.isManualIp
                visible: active
                Layout.fillWidth: true
                sourceComponent: ReceiverCard { send: sendState }
            }
            Loader {
                id: statusLoader
                active: sendState.isTransferring || sendState.run.phase === Transfer.Completed
                        || sendState.run.phase === Transfer.Error
                visible: active
                Layout.fillWidth: true
                sourceComponent: SendStatusPanel { send: sendState }
            }
        }
    }

    // The run's progress and its result stay in view as they come, once the page has laid out
    // (the main button's bar comes back at the end and the page gets shorter).
    readonly property int runPhase: sendState.run.phase
    onRunPhaseChanged: Qt.callLater(page.revealStatus)
    function revealStatus() {
        if (statusLoader.item)
            follower.revealItem(statusLoader.item)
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
    ConfirmDialog {
        id: closeGuard
        objectName: "closeGuard"
        title: I18n.tr("close_during_send")
        message: I18n.tr("close_during_send_desc", [["transfer", sendState.run.statusText]])
        dismissText: I18n.tr("stay")
        confirmText: I18n.tr("close")
        onConfirmed: {
            sendState.cancelTransfer()
            page.Window.window.close()
        }
    }
    ConfirmDialog {
        id: deleteConfirm
        objectName: "deleteAfterSendConfirm"
        title: I18n.tr("delete_after_send_confirm")
        message: I18n.tr("delete_after_send_confirm_desc")
        dismissText: I18n.tr("cancel")
        confirmText: I18n.tr("delete_after_send_turn_on")
        onConfirmed: sendState.deleteAfterSend = true
    }
    SnackBar {
        id: snackBar
        objectName: "snackBar"
        onActionTriggered: page.undoRemoval()
    }
}
