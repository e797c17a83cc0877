import QtQuick
import QtQuick.Controls
import QtTest
import Skimlane.Common
import Skimlane.Desktop
import Skimlane.Home

// The Home screen as the window holds it, clicked through as a person would.
Item {
    id: root
    width: 480
    height: 860

    StackView {
        id: stack
        anchors.fill: parent
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        initialItem: HomeScreen {}
    }

    TestCase {
        name: "HomePage"
        when: windowShown

        function init() {
            failOnWarning(/qrc:|[Bb]inding loop|TypeError|ReferenceError/)
        }

        function find(name) {
            const item = findChild(stack, name)
            verify(item, name)
            return item
        }
        function tryFind(name) {
            tryVerify(() => findChild(stack, name) !== null, 5000, name)
            return findChild(stack, name)
        }
        function opened(name) {
            tryCompare(find(name), "opened", true)
        }
        function closed(name) {
            tryCompare(find(name), "visible", false)
        }
        function sceneX(item) {
            return item.mapToItem(null, 0, 0).x
        }

        function test_1_menuLeadsToOneSheetAtATime() {
            mouseClick(find("menuButton"))
            opened("menuSheet")
            mouseClick(find("connectionsRow"))
            closed("menuSheet")
            opened("connectionsSheet")
            find("connectionsSheet").close()
            closed("connectionsSheet")

            mouseClick(find("menuButton"))
            opened("menuSheet")
            mouseClick(find("guideRow"))
            closed("menuSheet")
            opened("guideSheet")
            compare(find("guideSheet").batteryAllowed, true)
            compare(find("guideSheet").notificationsAllowed, false)
            find("guideSheet").close()
            closed("guideSheet")
        }

        function test_2_arabicTurnsTheLayoutRightToLeftAtOnce() {
            compare(AppContext.rightToLeft, false)
            verify(sceneX(find("appTitle")) < sceneX(find("menuButton")))

            mouseClick(find("menuButton"))
            opened("menuSheet")
            mouseClick(find("languageRow"))
            opened("languageSheet")
            const arabic = findChild(find("languageSheet").contentItem, "language-5")
            compare(arabic.modelData.name, "العربية")
            mouseClick(arabic)
            closed("languageSheet")
            compare(AppContext.rightToLeft, true)
            verify(sceneX(find("appTitle")) > sceneX(find("menuButton")))
            compare(find("appTitle").text, "Skimlane : نقل الملفات بسرعة")

            mouseClick(find("menuButton"))
            opened("menuSheet")
            mouseClick(find("languageRow"))
            opened("languageSheet")
            mouseClick(findChild(find("languageSheet").contentItem, "language-0"))
            closed("languageSheet")
            compare(AppContext.rightToLeft, false)
            verify(sceneX(find("appTitle")) < sceneX(find("menuButton")))
        }

        function deleteFirstRow(confirm) {
            const row = tryFind("fileRow-0")
            const name = row.name
            mouseClick(findChild(row, "rowMoreButton"))
            const menu = findChild(row, "rowMenu")
            tryCompare(menu, "opened", true)
            mouseClick(findChild(menu, "deleteItem"))
            opened("confirmDialog")
            compare(find("confirmDialog").message,
                    "Are you sure you want to delete file \"" + name + "\" from device storage?")
            mouseClick(find(confirm ? "deleteButton" : "cancelButton"))
            closed("confirmDialog")
            return name
        }

        function test_3_deleteAsksFirst() {
            const home = find("homeState")
            tryCompare(home, "isLoadingFiles", false)
            compare(home.receivedFiles.count, 3)

            deleteFirstRow(false)
            compare(home.receivedFiles.count, 3)

            const deleted = deleteFirstRow(true)
            compare(home.receivedFiles.count, 2)
            for (let i = 0; i < home.receivedFiles.count; ++i)
                verify(tryFind("fileRow-" + i).name !== deleted)
            tryCompare(find("snackBar"), "opened", true)
            compare(find("snackBar").text, "File \"" + deleted + "\" deleted from device")
        }

        // The two background switches keep the sheet open and carry each other along: a start
        // at log-in receives in the background, and without that it is turned off too.
        function test_5_backgroundSwitches() {
            mouseClick(find("menuButton"))
            opened("menuSheet")
            const keep = find("keepReceivingRowSwitch")
            const login = find("startAtLoginRowSwitch")
            compare(keep.checked, false)
            compare(login.checked, false)
            mouseClick(login)
            tryCompare(BackgroundMode, "startAtLogin", true)
            compare(BackgroundMode.keepReceiving, true)
            compare(keep.checked, true)
            compare(login.checked, true)
            mouseClick(keep)
            tryCompare(BackgroundMode, "keepReceiving", false)
            compare(BackgroundMode.startAtLogin, false)
            compare(login.checked, false)
            compare(find("menuSheet").opened, true)
            find("menuSheet").close()
            closed("menuSheet")
        }

        // The folder row shows the folder in use and opens the application's own dialog frame,
        // opaque and within the window, listing only folders; it takes the folder it shows.
        function test_4_folderRowOpensTheFolderPicker() {
            const home = find("homeState")
            mouseClick(find("menuButton"))
            opened("menuSheet")
            const row = find("folderRow")
            compare(row.text, "Received Files Folder")
            compare(row.detail, receivedFolder)
            mouseClick(row)
            closed("menuSheet")
            const dialog = find("folderDialog")
            opened("folderDialog")
            verify(Qt.colorEqual(dialog.background.color, "#1E293B"))
            compare(dialog.background.opacity, 1)
            const start = dialog.background.mapToItem(null, 0, 0)
            verify(start.x >= 0 && start.y >= 0)
            verify(start.x + dialog.background.width <= root.width)
            verify(start.y + dialog.background.height <= root.height)
            const original = home.receivedFolderUrl
            compare(dialog.folder.toString(), original.toString())
            // Up to the parent, which lists folders and never a file.
            keyClick(Qt.Key_Backspace)
            const list = dialog.contentItem
            tryVerify(() => list.count > 0)
            for (let index = 0; index < list.count; ++index)
                verify(list.model.isFolder(index), list.model.get(index, "fileName"))
            const parent = dialog.folder
            mouseClick(findChild(dialog.footer, "openButton"))
            closed("folderDialog")
            tryCompare(home, "receivedFolderUrl", parent)
            // The later tests read the files of the folder they started with.
            home.chooseReceivedFolder(original)
            tryCompare(home, "receivedFolderUrl", original)
        }

        // Rows that leave by the user's hand leave the keys on the row that takes the place, or
        // on the list's heading when none is left; with a ring only where the keys started it.
        function test_6_keysStayOnTheListAsRowsLeave() {
            const home = find("homeState")
            home.loadReceivedFiles()
            tryCompare(home, "isLoadingFiles", false)
            verify(home.receivedFiles.count >= 2, home.receivedFiles.count)
            const firstRowHasFocus = ringed => {
                const row = findChild(stack, "fileRow-0")
                return row !== null && row.activeFocus && row.visualFocus === ringed
            }
            const removeFirstRow = byKeys => {
                const count = home.receivedFiles.count
                const row = tryFind("fileRow-0")
                const more = findChild(row, "rowMoreButton")
                const menu = findChild(row, "rowMenu")
                if (byKeys) {
                    more.forceActiveFocus(Qt.TabFocusReason)
                    keyClick(Qt.Key_Space)
                    tryCompare(menu, "opened", true)
                    // Opened by the keys, the menu has them on its first item.
                    tryVerify(() => findChild(menu, "removeItem").activeFocus)
                    keyClick(Qt.Key_Return)
                } else {
                    mouseClick(more)
                    tryCompare(menu, "opened", true)
                    mouseClick(findChild(menu, "removeItem"))
                }
                tryCompare(home.receivedFiles, "count", count - 1)
            }

            removeFirstRow(false)
            tryVerify(() => firstRowHasFocus(false), 2000, "the next row, without a ring")
            if (home.receivedFiles.count > 1) {
                removeFirstRow(true)
                tryVerify(() => firstRowHasFocus(true), 2000, "the next row, ringed")
            }

            find("listMoreButton").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
            tryCompare(find("listMenu"), "opened", true)
            keyClick(Qt.Key_Return)
            tryCompare(home.receivedFiles, "count", 0)
            const refresh = find("refreshButton")
            tryVerify(() => refresh.activeFocus, 2000, "the heading's Refresh")
            verify(refresh.visualFocus)
        }
    }
}
