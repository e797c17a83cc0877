import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts

// The first page: header, permission banner, always-accept switch, the Send and Receive cards
// and the received files. It also answers incoming requests while no Receive screen is open.
Page {
    id: page

    // A pane named by its title, not a tab: screen readers tell which screen the keys are on
    // (qml_accessibility.h puts the role on the bus).
    readonly property int accessibleRole: Accessible.Pane
    Accessible.name: I18n.tr("app_title")
    background: Rectangle { color: Theme.background }

    function pushPage(url: url) {
        const opened = page.StackView.view.push(url)
        opened.closed.connect(home.loadReceivedFiles)
    }

    HomeScreenState {
        id: home
        objectName: "homeState"
        onReceiveScreenRequested: page.pushPage(Qt.resolvedUrl("ReceiveScreen.qml"))
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
    }
    Component.onCompleted: home.start()

    // Rows leaving the list by the user's hand: the keys go on from the row that takes the first
    // one's place, the one before it, or the list's heading when no row is left.
    property int refocusIndex
    property int refocusReason: Qt.OtherFocusReason
    function refocusAfterRemoval(index: int, byKeys: bool) {
        refocusIndex = index
        refocusReason = byKeys ? Qt.TabFocusReason : Qt.OtherFocusReason
        refocusTimer.restart()
    }
    // After the menu or dialog that asked has closed and given the focus back.
    Timer {
        id: refocusTimer
        interval: 0
        onTriggered: {
            const index = Math.min(page.refocusIndex, home.receivedFiles.count - 1)
            if (index < 0) {
                list.positionViewAtBeginning()
                list.headerItem.focusRefresh(page.refocusReason)
                return
            }
            list.positionViewAtIndex(index, ListView.Contain)
            const row = list.itemAtIndex(index)
            if (row)
                row.forceActiveFocus(page.refocusReason)
        }
    }

    ListView {
        id: list

        anchors.fill: parent
        // The column keeps a readable width on a wide window.
        readonly property real columnWidth: Math.min(width - 2 * Theme.spacingL, Theme.contentMaxWidth)
        readonly property real columnX: (width - columnWidth) / 2

        NumberAnimation on opacity {
            from: 0
            to: 1
            duration: 800
            easing.type: Easing.InQuad
        }

        model: home.receivedFiles
        spacing: Theme.spacingM
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        header: Item {
            function focusRefresh(reason: int) {
                homeTop.focusRefresh(reason)
            }

            width: list.width
            height: homeTop.implicitHeight + Theme.spacingL

            HomeTop {
                id: homeTop
                x: list.columnX
                y: Theme.spacingS
                width: list.columnWidth
                alwaysAccept: home.alwaysAccept
                hasFiles: home.receivedFiles.count > 0
                onMenuClicked: menuSheet.open()
                onGuideClicked: guideSheet.openFresh()
                onAlwaysAcceptToggled: checked => home.alwaysAccept = checked
                onSendClicked: page.pushPage(Qt.resolvedUrl("SendScreen.qml"))
                onReceiveClicked: page.pushPage(Qt.resolvedUrl("ReceiveScreen.qml"))
                onRefreshClicked: home.loadReceivedFiles()
                onClearHistoryClicked: byKeys => {
                    page.refocusAfterRemoval(0, byKeys)
                    home.clearReceivedHistory()
                }
                onDeleteAllClicked: byKeys => {
                    confirmDialog.refocusByKeys = byKeys
                    confirmDialog.pendingIndex = 0
                    confirmDialog.title = I18n.tr("delete_all_confirm_title")
                    confirmDialog.message = I18n.tr("delete_all_confirm_desc",
                                                    [["count", home.receivedFiles.count]])
                    confirmDialog.pendingPath = ""
                    confirmDialog.open()
                }
            }
        }

        delegate: ReceivedFileRow {
            id: fileRow
            required property int index
            objectName: "fileRow-" + index
            position: index + 1
            count: list.count
            x: list.columnX
            width: list.columnWidth
            onOpenClicked: home.openFile(fileRow.path)
            onFolderClicked: home.openFolder(fileRow.folder)
            onRemoveClicked: {
                page.refocusAfterRemoval(fileRow.index, fileRow.menuOpenedByKeys)
                home.hideReceivedFile(fileRow.path)
            }
            onDeleteClicked: {
                confirmDialog.refocusByKeys = fileRow.menuOpenedByKeys
                confirmDialog.pendingIndex = fileRow.index
                confirmDialog.title = I18n.tr("delete_permanent_title")
                confirmDialog.message = I18n.tr("delete_single_confirm", [["name", fileRow.name]])
                confirmDialog.pendingPath = fileRow.path
                confirmDialog.open()
            }
        }

        footer: Item {
            width: list.width
            height: home.isLoadingFiles || home.receivedFiles.count === 0 ? Theme.emptyStateHeight
                                                                           : Theme.spacingXl

            BusyIndicator {
                anchors.centerIn: parent
                visible: home.isLoadingFiles
                running: visible
            }
            ColumnLayout {
                anchors.centerIn: parent
                width: list.columnWidth
                visible: !home.isLoadingFiles && home.receivedFiles.count === 0
                spacing: Theme.spacingS
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "folder_open"
                    size: Theme.iconHero
                    color: Theme.textDisabled
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("no_files_received")
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.headingFont
                    font.pixelSize: Theme.fontHeading
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("tap_receive_start")
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textDisabled
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    Connections {
        target: BackgroundMode
        function onStartAtLoginFailed() { snackBar.show(I18n.tr("start_at_login_failed"), true) }
    }
    RequestAsker {
        question: home.request
        dialogName: "requestDialog"
    }
    ConfirmDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        // The file to delete, or empty for all of them
        property string pendingPath
        // Its row, and whether the keys started the deletion.
        property int pendingIndex
        property bool refocusByKeys
        onConfirmed: {
            page.refocusAfterRemoval(pendingIndex, refocusByKeys)
            if (pendingPath === "")
                home.deleteAllReceivedFiles()
            else
                home.deleteReceivedFile(pendingPath)
        }
    }
    SnackBar {
        id: snackBar
        objectName: "snackBar"
    }
    MenuSheet {
        id: menuSheet
        objectName: "menuSheet"
        onLanguageChosen: languageSheet.open()
        onConnectionsChosen: connectionsSheet.open()
        onGuideChosen: guideSheet.openFresh()
        onFolderChosen: folderDialog.open()
        receivedFolder: home.receivedFolder
    }
    FolderDialog {
        id: folderDialog
        objectName: "folderDialog"
        // The page has no window yet when the dialog is made, so it would find none itself.
        parentWindow: page.Window.window
        title: I18n.tr("received_files_folder")
        currentFolder: home.receivedFolderUrl
        onAccepted: home.chooseReceivedFolder(selectedFolder)
    }
    // Qt's own folder dialog (where the desktop has none) comes in the style's grey and at a
    // fixed 600 by 400: it gets the theme's surface and the window's size instead. It lives in
    // the overlay while it shows; the desktop's own dialog never appears there.
    Connections {
        target: page.Overlay.overlay
        function onChildrenChanged() {
            const items = page.Overlay.overlay.children
            for (let i = 0; i < items.length; ++i) {
                const item = items[i]
                if (item && item.contentItem && item.contentItem.objectName === "folderDialogListView")
                    page.fitFolderDialog(item)
            }
        }
    }
    function fitFolderDialog(dialogItem: Control) {
        dialogItem.background.color = Theme.surface
        dialogItem.width = Qt.binding(() => page.width - 2 * Theme.spacingL)
        dialogItem.height = Qt.binding(() => page.height - 2 * Theme.spacingL)
    }
    LanguageSheet {
        id: languageSheet
        objectName: "languageSheet"
    }
    SupportedConnectionsSheet {
        id: connectionsSheet
        objectName: "connectionsSheet"
    }
    PermissionGuideSheet {
        id: guideSheet
        objectName: "guideSheet"
        state: home
    }
}
