import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Controls.Material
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
        opened.closed.connect(home.uncovered)
    }

    HomeScreenState {
        id: home
        objectName: "homeState"
        onReceiveScreenRequested: page.pushPage(Qt.resolvedUrl("ReceiveScreen.qml"))
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
    }
    Component.onCompleted: home.start()

    // Back on Home, and after a new language: the page from its top, the keys where they were
    // (on the card that opened the page that went) or on the first control.
    StackView.onActivated: showTopTimer.restart()
    // After the page stack has settled the keys of the page that went.
    Timer {
        id: showTopTimer
        interval: 100
        onTriggered: page.showTop()
    }
    Connections {
        target: AppContext.language
        function onCurrentLanguageChanged() { Qt.callLater(page.showTop) }
    }
    function showTop() {
        // The header lays itself out again in the new language after this: the page stays at its
        // top until then, unless the user scrolls first.
        list.pinnedTop = true
        unpinTimer.restart()
        list.positionViewAtBeginning()
        // The keys stay on a control at the top (the card that opened the page that went);
        // otherwise (that page had them, or a row out of sight took them) they go to the first.
        const focused = page.Window.activeFocusItem
        let ours = false
        for (let item = focused; item && !ours; item = item.parent)
            ours = item === list.headerItem
        // Before the window was first active the window gives the keys itself as it activates;
        // a menu or dialog open over the page keeps them (a click may open one before this runs).
        if (page.StackView.status === StackView.Active && page.Window.active
                && !(focused && isInside(focused, page.Overlay.overlay))
                && (!ours || !focused.visible || !focused.activeFocusOnTab))
            list.headerItem.focusFirst(Qt.OtherFocusReason)
    }

    // Tab follows the rows as they show (newest first), whatever order the list made them in:
    // out of the header into the first row, from row to row, and from the last back to the top.
    function isInside(item: Item, ancestor: Item): bool {
        for (let each = item; each; each = each.parent) {
            if (each === ancestor)
                return true
        }
        return false
    }
    function lastControlOf(row: Item): Item {
        let last = row
        for (let next = row.nextItemInFocusChain(true); next && next !== row && isInside(next, row);
             next = next.nextItemInFocusChain(true))
            last = next
        return last
    }
    function focusRow(index: int, first: bool) {
        list.positionViewAtIndex(index, ListView.Contain)
        const row = list.itemAtIndex(index)
        if (row)
            (first ? row : lastControlOf(row)).forceActiveFocus(first ? Qt.TabFocusReason
                                                                         : Qt.BacktabFocusReason)
    }
    // Answers whether it moved the keys; otherwise Tab goes on as usual (inside the part).
    function tabOut(part: Item, forward: bool, index: int): bool {
        const next = page.Window.activeFocusItem.nextItemInFocusChain(forward)
        if (next && isInside(next, part))
            return false
        const target = index + (forward ? 1 : -1)
        if (target >= 0 && target < list.count)
            focusRow(target, forward)
        else if (forward || list.count === 0)
            list.headerItem.focusFirst(Qt.TabFocusReason)
        else if (index === -1)
            focusRow(list.count - 1, false)
        else
            list.headerItem.focusLast(Qt.BacktabFocusReason)
        if (forward && target >= list.count)
            list.positionViewAtBeginning()
        return true
    }

    // The focused control handles Tab itself before anything around it sees the key: the page
    // takes Tab first (dialogs, sheets and menus over it keep theirs).
    Shortcut {
        sequences: ["Tab"]
        enabled: page.StackView.status === StackView.Active
        onActivated: page.moveFocus(true)
    }
    Shortcut {
        sequences: ["Shift+Tab"]
        enabled: page.StackView.status === StackView.Active
        onActivated: page.moveFocus(false)
    }
    function moveFocus(forward: bool) {
        const focused = page.Window.activeFocusItem
        if (!focused)
            return
        let part = null
        let index = -1
        if (isInside(focused, list.headerItem)) {
            part = list.headerItem
        } else {
            for (let item = focused; item && item.parent; item = item.parent) {
                if (item.parent === list.contentItem && item.index !== undefined) {
                    part = item
                    index = item.index
                }
            }
        }
        if (part && tabOut(part, forward, index))
            return
        const next = focused.nextItemInFocusChain(forward)
        if (next)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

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

    FocusFollower { flickable: list }
    Timer {
        id: unpinTimer
        interval: 600
        onTriggered: list.pinnedTop = false
    }
    ListView {
        id: list

        property bool pinnedTop: false
        // On the bus a list of the received files alone, named for them; the header's controls
        // stand before it (qml_accessibility.h).
        readonly property string listName: I18n.tr("recent_received_files")
        onOriginYChanged: if (pinnedTop) positionViewAtBeginning()
        onContentHeightChanged: if (pinnedTop) positionViewAtBeginning()
        onMovementStarted: pinnedTop = false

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
            id: headerRoot
            function focusRefresh(reason: int) {
                homeTop.focusRefresh(reason)
            }
            function focusFirst(reason: int) {
                homeTop.focusFirst(reason)
            }
            function focusLast(reason: int) {
                page.lastControlOf(homeTop).forceActiveFocus(reason)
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
            onFolderClicked: home.showInFolder(fileRow.path)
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
        onHistoryChosen: historySheet.open()
        onNameChosen: nameDialog.open()
        receivedFolder: home.receivedFolder
        deviceName: deviceName.nameText
    }
    DeviceNameState {
        id: deviceName
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
    }
    DeviceNameDialog {
        id: nameDialog
        objectName: "deviceNameDialog"
        names: deviceName
    }
    HistorySheet {
        id: historySheet
        objectName: "historySheet"
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
        // Clearing the history empties the received list too.
        onClosed: home.loadReceivedFiles()
    }
    // The application's own dialog frame, listing only folders; it takes the one it shows.
    FileChooserDialog {
        id: folderDialog
        objectName: "folderDialog"
        title: I18n.tr("received_files_folder")
        selectFolders: true
        onAboutToShow: folder = home.receivedFolderUrl
        onAccepted: home.chooseReceivedFolder(folder)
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
