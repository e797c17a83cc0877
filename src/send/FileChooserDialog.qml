import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt.labs.folderlistmodel

// The application's own file dialog, for desktops that offer none: opaque, as large as the
// window, and several files at once (Ctrl-click, Shift-click, Ctrl+A, Space). Folders are opened,
// never chosen, unless it chooses a folder (selectFolders), where it lists only folders and
// takes the one it shows. The places above the list (home, the desktop, documents, downloads,
// mounted volumes) go straight to a folder; Ctrl+L, or typing "/" or "~", asks for a location;
// typing a name moves to the first entry that starts with it.
AppDialog {
    id: dialog

    property url folder
    property bool selectFolders: false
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
    // The location being typed, while the field shows.
    property bool typingLocation: false
    property string locationProblem
    // What has been typed for the type-ahead so far.
    property string typedAhead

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
        if (row < 0 || isFolder(row))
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
    // The keys on one row: it becomes the current one and the only one chosen.
    function moveTo(row: int) {
        list.currentIndex = row
        list.positionViewAtIndex(row, ListView.Contain)
        choose([row])
        anchorRow = row
    }
    function openFolder(url) {
        folder = url
        selection = {}
        anchorRow = -1
        typedAhead = ""
        list.currentIndex = 0
    }
    function goUp() {
        if (folderModel.parentFolder.toString() !== "")
            openFolder(folderModel.parentFolder)
    }
    // Enter and double-click: a folder opens, files are taken.
    function activate(row: int) {
        if (!selectFolders && chosenFiles.length > 0)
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
    // The first entry whose name starts with what was typed; a letter typed again goes on to
    // the next entry with that letter.
    function typeAhead(text: string) {
        const again = typedAhead.length === 1 && text.toLowerCase() === typedAhead.toLowerCase()
        typedAhead = again ? typedAhead : typedAhead + text
        typeAheadTimer.restart()
        const wanted = typedAhead.toLowerCase()
        const rows = folderModel.count
        const start = again ? list.currentIndex + 1 : Math.max(0, list.currentIndex)
        for (let step = 0; step < rows; ++step) {
            const row = (start + step) % rows
            if (String(folderModel.get(row, "fileName")).toLowerCase().startsWith(wanted)) {
                moveTo(row)
                return
            }
        }
    }
    function askLocation(start: string) {
        locationProblem = ""
        typingLocation = true
        locationLoader.startText = start
    }
    function endLocation() {
        typingLocation = false
        locationProblem = ""
        list.forceActiveFocus(Qt.ShortcutFocusReason)
    }
    // A folder opens; a file is taken (in a file dialog); anything else is said under the field.
    function goToLocation(typed: string) {
        const found = FilePlaces.resolve(typed, dialog.folder)
        if (found.kind === "folder") {
            openFolder(found.url)
            endLocation()
        } else if (found.kind === "file" && !selectFolders) {
            typingLocation = false
            pickedLocation = [found.url]
            accept()
        } else {
            locationProblem = I18n.tr("no_such_location", [["path", typed]])
        }
    }
    // The listed folder as a path, for the path line and the location field.
    function folderPath(): string {
        return decodeURIComponent(folder.toString().replace(/^file:\/\//, ""))
    }
    // A file taken from the location field rather than from the list.
    property var pickedLocation: []
    readonly property var answer: pickedLocation.length > 0 ? pickedLocation : chosenFiles

    width: parent.width - 2 * Theme.spacingL
    height: parent.height - 2 * Theme.spacingL
    closePolicy: Popup.CloseOnEscape
    padding: Theme.spacingS
    topPadding: Theme.spacingS
    bottomPadding: Theme.spacingS
    onAboutToShow: {
        selection = {}
        anchorRow = -1
        typedAhead = ""
        pickedLocation = []
        typingLocation = false
        locationProblem = ""
        FilePlaces.refresh()
        list.currentIndex = 0
        list.forceActiveFocus()
    }

    Timer {
        id: typeAheadTimer
        interval: 1000
        onTriggered: dialog.typedAhead = ""
    }

    headerDetails: [
        RowLayout {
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
            // The folder listed now, whichever way it was reached.
            PlainLabel {
                objectName: "pathLine"
                Layout.fillWidth: true
                text: dialog.folderPath()
                color: Theme.textSecondary
                font.pixelSize: Theme.fontCaption
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignLeft
                Accessible.name: text
            }
            IconButton {
                objectName: "locationButton"
                iconName: "edit"
                accessibleName: I18n.tr("location")
                onClicked: dialog.askLocation(dialog.folderPath().replace(/\/?$/, "/"))
            }
        },
        // Made when asked for, so that it has its place on the accessibility bus.
        Loader {
            id: locationLoader
            property string startText
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingL
            Layout.rightMargin: Theme.spacingL
            active: dialog.typingLocation
            visible: active
            sourceComponent: ColumnLayout {
                spacing: Theme.spacingXxs
                TextField {
                    id: locationField
                    objectName: "locationField"
                    Layout.fillWidth: true
                    text: locationLoader.startText
                    selectByMouse: true
                    Material.accent: Theme.cyan
                    Accessible.name: I18n.tr("location")
                    Component.onCompleted: {
                        cursorPosition = text.length
                        forceActiveFocus(Qt.ShortcutFocusReason)
                    }
                    onTextEdited: dialog.locationProblem = ""
                    Keys.onReturnPressed: dialog.goToLocation(text)
                    Keys.onEnterPressed: dialog.goToLocation(text)
                    // Escape leaves the field, not the dialog.
                    Keys.onEscapePressed: event => {
                        event.accepted = true
                        dialog.endLocation()
                    }
                }
                PlainLabel {
                    objectName: "locationProblem"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: dialog.locationProblem
                    color: Theme.red
                    font.pixelSize: Theme.fontCaption
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
            }
        },
        // The places, one chip each, scrolling sideways when they do not fit.
        ListView {
            id: placesRow
            objectName: "placesRow"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingL
            Layout.rightMargin: Theme.spacingL
            Layout.preferredHeight: Theme.controlHeight
            orientation: ListView.Horizontal
            spacing: Theme.spacingXs
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: FilePlaces.places
            Accessible.role: Accessible.List
            Accessible.name: I18n.tr("places")
            delegate: TextIconButton {
                required property var modelData
                required property int index
                readonly property string kind: modelData.kind
                objectName: "place-" + kind
                iconName: kind === "home" ? "home" : kind === "desktop" ? "desktop_windows"
                        : kind === "documents" ? "description" : kind === "downloads" ? "download"
                        : "storage"
                text: kind === "volume" ? modelData.name : I18n.tr(kind + "_folder")
                textColor: dialog.folder.toString() === modelData.url.toString() ? Theme.cyan
                                                                            : Theme.textPrimary
                font.pixelSize: Theme.fontCaption
                implicitHeight: Theme.controlHeight
                // Screen readers hear where it leads.
                Accessible.description: modelData.path
                // The keys go on in the folder it opened.
                onClicked: {
                    dialog.openFolder(modelData.url)
                    list.forceActiveFocus(Qt.OtherFocusReason)
                }
                // The list follows the keys along the chips.
                onActiveFocusChanged: if (activeFocus) placesRow.positionViewAtIndex(index, ListView.Contain)
            }
        }
    ]

    contentItem: ListView {
        id: list
        objectName: "fileChooserList"
        clip: true
        focus: true
        activeFocusOnTab: true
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
            showFiles: !dialog.selectFolders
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
            const alt = event.modifiers & Qt.AltModifier
            const last = count - 1
            const step = event.key === Qt.Key_Down ? 1 : event.key === Qt.Key_Up ? -1
                       : event.key === Qt.Key_PageDown ? 10 : event.key === Qt.Key_PageUp ? -10 : 0
            if (event.key === Qt.Key_Backspace || (event.key === Qt.Key_Up && alt)) {
                dialog.goUp()
            } else if (step !== 0 || event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                const row = event.key === Qt.Key_Home ? 0 : event.key === Qt.Key_End ? last
                          : Math.max(0, Math.min(last, currentIndex + step))
                if (shift || ctrl) {
                    currentIndex = row
                    positionViewAtIndex(row, ListView.Contain)
                    if (shift)
                        dialog.chooseRange(row)
                } else {
                    dialog.moveTo(row)
                }
            } else if (event.key === Qt.Key_A && ctrl) {
                dialog.chooseAll()
            } else if (event.key === Qt.Key_L && ctrl) {
                dialog.askLocation(dialog.folderPath().replace(/\/?$/, "/"))
            } else if (event.key === Qt.Key_Space && !ctrl && dialog.typedAhead === "") {
                // Only the row with the ring changes.
                dialog.toggle(currentIndex)
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                dialog.activate(currentIndex)
            } else if ((event.text === "/" || event.text === "~") && dialog.typedAhead === "") {
                dialog.askLocation(event.text)
            } else if (event.text.length === 1 && event.text >= " " && !ctrl && !alt) {
                dialog.typeAhead(event.text)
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
            text: I18n.tr(dialog.selectFolders ? "choose_this_folder" : "open_files")
            textColor: Theme.cyan
            enabled: dialog.selectFolders || dialog.chosenFiles.length > 0
            onClicked: dialog.accept()
        }
    }
}
