pragma ComponentBehavior: Bound
import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.folderlistmodel

// The application's own file dialog, for desktops that offer none: opaque, as large as the
// window, and several files at once (Ctrl-click, Shift-click, Ctrl+A, Space). Folders are opened,
// never chosen.
AppDialog {
    id: dialog

    property url folder
    // What Open answers: the chosen files' URLs, in the folder's order.
    readonly property var chosenFiles: {
        // Read before the loop, which may not run: the binding must follow both.
        const chosen = selection
        const rows = folderModel.count
        const urls = []
        for (let row = 0; row < rows; ++row) {
            if (chosen[row])
                urls.push(folderModel.get(row, "fileUrl"))
        }
        return urls
    }
    // Chosen rows of the shown folder; replaced, never changed in place, so bindings follow.
    property var selection: ({})
    property int anchorRow: -1

    function isFolder(row: int): bool { return folderModel.isFolder(row) }
    function choose(rows) {
        const next = {}
        for (const row of rows) {
            if (row >= 0 && row < folderModel.count && !isFolder(row))
                next[row] = true
        }
        selection = next
    }
    function toggle(row: int) {
        if (isFolder(row))
            return
        const next = Object.assign({}, selection)
        if (next[row])
            delete next[row]
        else
            next[row] = true
        selection = next
        anchorRow = row
    }
    function chooseRange(row: int) {
        const from = Math.min(anchorRow < 0 ? row : anchorRow, row)
        const to = Math.max(anchorRow < 0 ? row : anchorRow, row)
        const rows = []
        for (let r = from; r <= to; ++r)
            rows.push(r)
        choose(rows)
    }
    function chooseAll() {
        const rows = []
        for (let row = 0; row < folderModel.count; ++row)
            rows.push(row)
        choose(rows)
    }
    function openFolder(url) {
        folder = url
        selection = {}
        anchorRow = -1
        list.currentIndex = 0
    }
    function goUp() {
        if (folderModel.parentFolder.toString() !== "")
            openFolder(folderModel.parentFolder)
    }
    // Enter and double-click: a folder opens, files are taken.
    function activate(row: int) {
        if (chosenFiles.length > 0)
            accept()
        else if (row >= 0 && isFolder(row))
            openFolder(folderModel.get(row, "fileUrl"))
    }
    function clicked(row: int, modifiers: int) {
        list.currentIndex = row
        if (modifiers & Qt.ControlModifier) {
            toggle(row)
        } else if (modifiers & Qt.ShiftModifier) {
            chooseRange(row)
        } else {
            choose([row])
            anchorRow = row
        }
    }

    width: parent.width - 2 * Theme.spacingL
    height: parent.height - 2 * Theme.spacingL
    closePolicy: Popup.CloseOnEscape
    padding: Theme.spacingS
    topPadding: Theme.spacingS
    bottomPadding: Theme.spacingS
    onAboutToShow: {
        selection = {}
        anchorRow = -1
        list.currentIndex = 0
        list.forceActiveFocus()
    }

    headerDetails: RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Theme.spacingS
        Layout.rightMargin: Theme.spacingL
        spacing: Theme.spacingXs
        IconButton {
            iconName: "arrow_upward"
            accessibleName: I18n.tr("parent_folder")
            enabled: folderModel.parentFolder.toString() !== ""
            onClicked: dialog.goUp()
        }
        PlainLabel {
            Layout.fillWidth: true
            text: folderModel.folder.toString().replace(/^file:\/\//, "")
            color: Theme.textSecondary
            font.pixelSize: Theme.fontCaption
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignLeft
        }
    }

    contentItem: ListView {
        id: list
        clip: true
        focus: true
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: dialog.title
        model: FolderListModel {
            id: folderModel
            folder: dialog.folder
            showDirsFirst: true
            showDotAndDotDot: false
            showOnlyReadable: true
            sortCaseSensitive: false
        }
        delegate: Rectangle {
            id: entry
            required property int index
            required property string fileName
            required property bool fileIsDir
            readonly property bool chosen: dialog.selection[index] === true
            readonly property bool current: ListView.isCurrentItem && list.activeFocus

            width: ListView.view.width
            implicitHeight: Theme.controlHeight + Theme.spacingS
            radius: Theme.controlRadius
            color: chosen ? Qt.alpha(Theme.cyan, 0.18) : mouse.containsMouse ? Qt.alpha("white", 0.05)
                                                                              : "transparent"
            border.width: current ? Theme.focusWidth : 0
            border.color: Theme.cyan
            Accessible.role: Accessible.ListItem
            Accessible.name: fileName
            Accessible.selected: chosen
            Accessible.selectable: !fileIsDir

            RowLayout {
                anchors { fill: parent; leftMargin: Theme.spacingM; rightMargin: Theme.spacingM }
                spacing: Theme.spacingM
                LayoutMirroring.enabled: AppContext.rightToLeft
                LayoutMirroring.childrenInherit: true
                AppIcon {
                    name: entry.fileIsDir ? "folder" : entry.chosen ? "check_circle" : "insert_drive_file"
                    size: Theme.iconSmall
                    color: entry.fileIsDir ? Theme.amber : entry.chosen ? Theme.cyan : Theme.textSecondary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: entry.fileName
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: click => {
                    list.forceActiveFocus()
                    dialog.clicked(entry.index, click.modifiers)
                }
                onDoubleClicked: dialog.activate(entry.index)
            }
        }

        Keys.onPressed: event => {
            const ctrl = event.modifiers & Qt.ControlModifier
            const shift = event.modifiers & Qt.ShiftModifier
            const last = count - 1
            const step = event.key === Qt.Key_Down ? 1 : event.key === Qt.Key_Up ? -1
                       : event.key === Qt.Key_PageDown ? 10 : event.key === Qt.Key_PageUp ? -10 : 0
            if (step !== 0 || event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                const row = event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End ? last
                          : Math.max(0, Math.min(last, currentIndex + step))
                currentIndex = row
                if (shift)
                    dialog.chooseRange(row)
                else if (!ctrl) {
                    dialog.choose([row])
                    dialog.anchorRow = row
                }
            } else if (event.key === Qt.Key_A && ctrl) {
                dialog.chooseAll()
            } else if (event.key === Qt.Key_Space) {
                dialog.toggle(currentIndex)
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                dialog.activate(currentIndex)
            } else if (event.key === Qt.Key_Backspace
                       || (event.key === Qt.Key_Up && (event.modifiers & Qt.AltModifier))) {
                dialog.goUp()
            } else {
                return
            }
            event.accepted = true
        }
    }

    footer: DialogButtons {
        TextButton {
            text: I18n.tr("cancel")
            textColor: Theme.textSecondary
            onClicked: dialog.reject()
        }
        TextButton {
            objectName: "openButton"
            text: I18n.tr("open_files")
            textColor: Theme.cyan
            enabled: dialog.chosenFiles.length > 0
            onClicked: dialog.accept()
        }
    }
}
