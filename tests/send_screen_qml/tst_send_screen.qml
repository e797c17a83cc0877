import QtQuick
import QtQuick.Controls
import QtTest
import Skimlane.Common
import Skimlane.Send
import SendScreenTest

// The Send screen driven with the mouse: the main button, a device row, the mode toggle and
// the guard on the back arrow during a run. Any QML warning fails.
Item {
    id: root

    width: 480
    height: 1000

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: Item {}
    }
    Component {
        id: screenComponent
        SendScreen {}
    }

    TestCase {
        name: "SendScreen"
        when: windowShown

        property Item page

        function init() {
            failOnWarning(/.*/)
            page = stack.push(screenComponent, {}, StackView.Immediate)
        }
        function cleanup() {
            root.height = 1000
            SendTest.watch(page.screenState)
            if (stack.currentItem === page) {
                page.screenState.cancelTransfer()
                stack.pop(null, StackView.Immediate)
            }
            // The page stops discovery when it goes; the next one must not start before.
            tryVerify(() => SendTest.watchedIsGone(), 5000)
            // A cancelled run winds down (past its pause between files) before the next test.
            tryVerify(() => SendTest.activeSends() === 0, 10000)
            wait(400)
            SendTest.stopReceivers()
        }

        function hear(devices) {
            tryVerify(() => {
                for (const device of devices)
                    SendTest.announce(device[0], device[1])
                return page.screenState.devices.rowCount() === devices.length
            }, 5000)
        }

        function test_mainButton() {
            const button = findChild(page, "mainButton")
            // It waits until it can start, yet the keys and screen readers reach it and hear why.
            verify(!button.ready)
            verify(button.enabled && button.activeFocusOnTab)
            compare(button.unavailableReason, "Please select files first.")
            compare(button.text, "Start Share (0 files)")
            verify(SendTest.startReceiver("127.0.0.1", false))
            page.screenState.addDroppedUrls(SendTest.makeFiles(2))
            tryCompare(button, "unavailableReason", "Please select a device or enter an IP Address.")
            // A press tells the reason (in the snack bar, which would take the next click).
            button.clicked()
            verify(!page.screenState.isTransferring)
            hear([["alpha", "127.0.0.1"]])
            tryCompare(button, "ready", true)
            compare(button.text, "Start Share (2 files)")
            // The reason's snack bar goes after two seconds.
            wait(2500)
            mouseClick(button)
            verify(page.screenState.isTransferring)
            // Made anew after the run, so that screen readers see where it is.
            tryVerify(() => findChild(page, "mainButton") === null)
            tryCompare(page.screenState.run, "phase", Transfer.Completed, 20000)
            tryVerify(() => SendTest.storedCount() === 2)
            tryVerify(() => findChild(page, "mainButton") !== null)
            const again = findChild(page, "mainButton")
            tryCompare(again, "text", "Resume Share (0 remaining)")
            // Every receiver has every file: resuming would only make copies.
            verify(!again.ready)
            compare(again.unavailableReason, "All 2 Files Sent Successfully!")
            again.clicked()
            verify(!page.screenState.isTransferring)
        }

        // Deleting the originals is never switched on without a word.
        function test_deleteAfterSendAsksFirst() {
            page.screenState.addDroppedUrls(SendTest.makeFiles(1))
            tryVerify(() => findChild(page, "deleteAfterSendSwitch") !== null)
            const toggle = findChild(page, "deleteAfterSendSwitch")
            const confirm = findChild(page, "deleteAfterSendConfirm")
            waitForRendering(page)

            mouseClick(toggle)
            tryCompare(confirm, "opened", true)
            verify(!page.screenState.deleteAfterSend)
            verify(!toggle.checked)
            mouseClick(findChild(confirm.footer, "cancelButton"))
            tryCompare(confirm, "visible", false)
            verify(!page.screenState.deleteAfterSend)
            verify(!toggle.checked)

            mouseClick(toggle)
            tryCompare(confirm, "opened", true)
            mouseClick(findChild(confirm.footer, "deleteButton"))
            tryCompare(confirm, "visible", false)
            verify(page.screenState.deleteAfterSend)
            verify(toggle.checked)

            // Turning it off needs no question.
            mouseClick(toggle)
            verify(!confirm.opened)
            verify(!page.screenState.deleteAfterSend)
        }

        // The application's own file dialog: keys open folders and go back up, Ctrl+A takes
        // every file but no folder, Enter hands them to the batch.
        function test_fileChooserTakesFilesNeverFolders() {
            const made = SendTest.makeFiles(3)
            const folder = SendTest.makeFolder("a folder")
            const chooser = findChild(page, "fileChooser")
            page.screenState.pickFiles()
            tryCompare(chooser, "opened", true)
            tryVerify(() => chooser.contentItem.count >= made.length + 1)

            // Folders come first; Enter on one opens it, Backspace comes back.
            keyClick(Qt.Key_Home)
            compare(chooser.chosenFiles.length, 0)
            const home = chooser.folder
            keyClick(Qt.Key_Return)
            verify(chooser.opened)
            verify(chooser.folder.toString() !== home.toString())
            keyClick(Qt.Key_Backspace)
            compare(chooser.folder.toString(), home.toString())
            // The folder is read anew in the background.
            tryVerify(() => chooser.contentItem.count >= made.length + 1)

            keyClick(Qt.Key_A, Qt.ControlModifier)
            verify(chooser.chosenFiles.length >= made.length)
            const chosen = chooser.chosenFiles.map(url => url.toString())
            for (const file of made)
                verify(chosen.indexOf(file.toString()) >= 0, file)
            verify(chosen.indexOf(folder.toString()) < 0)
            const count = chosen.length
            keyClick(Qt.Key_Return)
            tryCompare(chooser, "visible", false)
            tryCompare(page.screenState, "fileCount", count)
        }

        function rowNamed(chooser, name) {
            const list = chooser.contentItem
            for (let row = 0; row < list.count; ++row) {
                if (list.model.get(row, "fileName") === name)
                    return row
            }
            return -1
        }

        // The dialog's keys: Space after Ctrl+A changes only the row with the ring; typing a name
        // goes to it; "/" or Ctrl+L asks for a location, which opens a folder (the path line
        // follows) or takes a file; the places go straight to their folder.
        function test_fileChooserLocationTypeAheadPlaces() {
            const made = SendTest.makeFiles(3)
            const sub = SendTest.makeFolder("a folder/inner")
            const homeUrl = SendTest.makeFolder("").toString().replace(/\/$/, "")
            const chooser = findChild(page, "fileChooser")
            page.screenState.pickFiles()
            tryCompare(chooser, "opened", true)
            const list = chooser.contentItem
            tryVerify(() => rowNamed(chooser, "file3.bin") >= 0)
            const pathLine = findChild(chooser.header, "pathLine")
            compare(pathLine.text, homeUrl.replace(/^file:\/\//, ""))
            tryFindIn(chooser.header, "place-home")

            // Typed names: "file2" goes to that file and chooses it alone.
            keyClick(Qt.Key_F); keyClick(Qt.Key_I); keyClick(Qt.Key_L); keyClick(Qt.Key_E)
            keyClick(Qt.Key_2)
            compare(list.currentIndex, rowNamed(chooser, "file2.bin"))
            compare(chooser.chosenFiles.map(String), [made[1].toString()])
            // Once the typing pauses, Space toggles again; after Ctrl+A only the ringed row.
            tryCompare(chooser, "typedAhead", "", 3000)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            const all = chooser.chosenFiles.length
            verify(all >= 3)
            keyClick(Qt.Key_Space)
            compare(chooser.chosenFiles.length, all - 1)
            verify(chooser.chosenFiles.map(String).indexOf(made[1].toString()) < 0)
            keyClick(Qt.Key_Space)
            compare(chooser.chosenFiles.length, all)

            // "/" opens the location field with it; a folder typed there is listed.
            keyClick("/")
            const field = tryFindIn(chooser.header, "locationField")
            tryCompare(field, "activeFocus", true)
            compare(field.text, "/")
            field.text = sub.toString().replace(/^file:\/\//, "")
            keyClick(Qt.Key_Return)
            tryCompare(chooser, "folder", sub)
            tryCompare(pathLine, "text", sub.toString().replace(/^file:\/\//, ""))
            tryCompare(chooser, "typingLocation", false)
            verify(list.activeFocus)

            // Nothing there: said under the field, which stays; Escape leaves the field only.
            keySequence("Ctrl+L")
            const again = tryFindIn(chooser.header, "locationField")
            compare(again.text, sub.toString().replace(/^file:\/\//, "") + "/")
            again.text = "~/no such thing"
            keyClick(Qt.Key_Return)
            compare(findItem(chooser.header, "locationProblem").text, "Nothing is at ~/no such thing")
            keyClick(Qt.Key_Escape)
            tryCompare(chooser, "typingLocation", false)
            verify(chooser.opened)

            // The home place comes back; "~/file3.bin" typed takes that file at once.
            mouseClick(findItem(chooser.header, "place-home"))
            compare(chooser.folder.toString(), homeUrl)
            keyClick("~")
            const typed = tryFindIn(chooser.header, "locationField")
            typed.text = "~/file3.bin"
            keyClick(Qt.Key_Return)
            tryCompare(chooser, "visible", false)
            tryCompare(page.screenState, "fileCount", 1)
            compare(page.screenState.files.data(page.screenState.files.index(0, 0), 257),
                    made[2].toString().replace(/^file:\/\//, ""))
        }
        // Through the visual children, which is where a Loader's item and a list's rows are.
        function findItem(parent, name) {
            for (let i = 0; i < parent.children.length; ++i) {
                const child = parent.children[i]
                if (child.objectName === name)
                    return child
                const found = findItem(child, name)
                if (found)
                    return found
            }
            return null
        }
        function tryFindIn(parent, name) {
            tryVerify(() => findItem(parent, name) !== null, 5000, name)
            return findItem(parent, name)
        }

        // Clear All and removing one file are taken back by the snack bar's Undo or Ctrl+Z,
        // marks and all; the keys stay in the batch.
        function test_undoRemovals() {
            page.screenState.addDroppedUrls(SendTest.makeFiles(3))
            waitForRendering(page)
            const snack = findChild(page, "snackBar")
            mouseClick(findChild(page, "clearAllButton"))
            compare(page.screenState.fileCount, 0)
            tryCompare(snack, "opened", true)
            compare(snack.text, "Selection cleared")
            const undo = tryFindIn(snack.contentItem, "snackAction")
            compare(undo.text, "Undo")
            // The keys land on the tile that chooses files.
            tryVerify(() => findChild(page, "chooseFilesTile") && findChild(page, "chooseFilesTile").activeFocus)
            mouseClick(undo)
            tryCompare(page.screenState, "fileCount", 3)
            tryCompare(snack, "visible", false)
            tryVerify(() => findChild(page, "fileList") && findChild(page, "fileList").activeFocus)

            page.screenState.removeFile(0)
            compare(page.screenState.fileCount, 2)
            tryCompare(snack, "opened", true)
            compare(snack.text, "\"file1.bin\" removed")
            keySequence(StandardKey.Undo)
            tryCompare(page.screenState, "fileCount", 3)
            tryVerify(() => findChild(page, "file file1.bin") !== null)
            verify(!page.screenState.canUndo)
        }

        // Escape and Alt+Left go back, through the guard while a run goes; Ctrl+O chooses files,
        // and Escape then closes the dialog rather than the page.
        function test_keys() {
            const chooser = findChild(page, "fileChooser")
            keySequence(StandardKey.Open)
            tryCompare(chooser, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(chooser, "visible", false)
            compare(stack.currentItem, page)

            verify(SendTest.startReceiver("127.0.0.1", true))
            page.screenState.addDroppedUrls(SendTest.makeFiles(2))
            hear([["alpha", "127.0.0.1"]])
            tryCompare(findChild(page, "mainButton"), "ready", true)
            page.screenState.startTransfer()
            verify(page.screenState.isTransferring)
            const guard = findChild(page, "cancelGuard")
            for (const back of [() => keyClick(Qt.Key_Escape),
                                () => keyClick(Qt.Key_Left, Qt.AltModifier)]) {
                back()
                tryCompare(guard, "opened", true)
                mouseClick(findChild(guard.footer, "cancelButton"))
                tryCompare(guard, "visible", false)
                verify(page.screenState.isTransferring)
                compare(stack.currentItem, page)
            }
            page.screenState.cancelTransfer()
            keyClick(Qt.Key_Left, Qt.AltModifier)
            tryVerify(() => stack.currentItem !== page)
        }

        // Closing the window asks the page: never during a run without the question.
        function test_closeAsksDuringRun() {
            verify(page.confirmClose())
            verify(SendTest.startReceiver("127.0.0.1", true))
            page.screenState.addDroppedUrls(SendTest.makeFiles(2))
            hear([["alpha", "127.0.0.1"]])
            tryCompare(findChild(page, "mainButton"), "ready", true)
            waitForRendering(page)
            mouseClick(findChild(page, "mainButton"))
            verify(page.screenState.isTransferring)

            const closeGuard = findChild(page, "closeGuard")
            verify(!page.confirmClose())
            tryCompare(closeGuard, "opened", true)
            verify(closeGuard.message.indexOf(page.screenState.run.statusText) >= 0)
            mouseClick(findChild(closeGuard.footer, "cancelButton"))
            tryCompare(closeGuard, "visible", false)
            verify(page.screenState.isTransferring)
        }

        // Rows are the model's: removing one, or a mark changing, keeps the other delegates.
        function test_rowsSurviveChanges() {
            page.screenState.addDroppedUrls(SendTest.makeFiles(3))
            waitForRendering(page)
            const first = findChild(page, "file file1.bin")
            const second = findChild(page, "file file2.bin")
            verify(first && second && findChild(page, "file file3.bin"))
            page.screenState.removeFile(2)
            waitForRendering(page)
            verify(!findChild(page, "file file3.bin"))
            verify(findChild(page, "file file1.bin") === first)
            verify(findChild(page, "file file2.bin") === second)

            verify(SendTest.startReceiver("127.0.0.1", false))
            hear([["alpha", "127.0.0.1"]])
            page.screenState.startTransfer()
            tryCompare(page.screenState.run, "phase", Transfer.Completed, 20000)
            compare(first.mark, Transfer.Sent)
            verify(findChild(page, "file file1.bin") === first)
            verify(findChild(page, "file file2.bin") === second)
        }

        // The file rows a list has made, and whether one lies wholly in the list's window.
        function rowsOf(list) {
            return Array.prototype.filter.call(list.contentItem.children,
                                          item => item.objectName.startsWith("file "))
        }
        function inSight(list, row) {
            return row.y >= list.contentY && row.y + row.height <= list.contentY + list.height
        }

        // A long batch makes only the rows in sight, and the keys reach every file: the list is
        // one Tab stop, the arrows move through it (the list following), Space removes the
        // file whose row has the keys, and Tab and Shift+Tab leave it both ways.
        function test_longListByKeys() {
            const total = 40
            page.screenState.addDroppedUrls(SendTest.makeSmallFiles(total))
            tryVerify(() => findChild(page, "fileList") !== null)
            const list = findChild(page, "fileList")
            tryCompare(list, "count", total)
            waitForRendering(page)
            verify(list.height < list.contentHeight)
            verify(rowsOf(list).length < total / 2, rowsOf(list).length)

            list.forceActiveFocus(Qt.TabFocusReason)
            compare(list.currentIndex, 0)
            for (let i = 1; i < total; ++i)
                keyClick(Qt.Key_Down)
            compare(list.currentIndex, total - 1)
            waitForRendering(page)
            const last = findChild(page, "file small040.txt")
            verify(last && last.activeFocus)
            tryVerify(() => inSight(list, last))
            verify(rowsOf(list).length < total / 2, rowsOf(list).length)

            // Space on the row's remove button; the keys stay in the list, on the row before.
            keyClick(Qt.Key_Space)
            compare(page.screenState.fileCount, total - 1)
            verify(list.activeFocus)
            waitForRendering(page)
            const before = findChild(page, "file small039.txt")
            verify(before.activeFocus)
            tryVerify(() => inSight(list, before))

            for (let i = 1; i < total; ++i)
                keyClick(Qt.Key_Up)
            compare(list.currentIndex, 0)
            verify(findChild(page, "file small001.txt").activeFocus)

            const toggle = findChild(page, "deleteAfterSendSwitch")
            keyClick(Qt.Key_Tab)
            verify(toggle.activeFocus)
            keyClick(Qt.Key_Backtab)
            verify(list.activeFocus)
            compare(list.currentIndex, 0)
            keyClick(Qt.Key_Backtab)
            verify(!list.activeFocus)
            verify(!toggle.activeFocus)
        }

        // The wheel over the list scrolls the list, and the page once the list is at its end.
        function test_wheelScrollsListThenPage() {
            // A window short enough for the page to scroll too.
            root.height = 600
            page.screenState.addDroppedUrls(SendTest.makeSmallFiles(40))
            tryVerify(() => findChild(page, "fileList") !== null)
            const list = findChild(page, "fileList")
            const pageFlick = findChild(page, "pageFlickable")
            tryCompare(list, "count", 40)
            waitForRendering(page)
            compare(list.contentY, list.originY)
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
            tryVerify(() => list.contentY > list.originY)
            compare(pageFlick.contentY, 0)
            for (let i = 0; i < 100 && !list.atYEnd; ++i) {
                mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
                wait(20)
            }
            tryVerify(() => list.atYEnd)
            wait(200)
            mouseWheel(list, list.width / 2, list.height / 2, 0, -120)
            tryVerify(() => pageFlick.contentY > 0)
        }

        function test_deviceRow() {
            hear([["alpha", "10.0.0.1"], ["beta", "10.0.0.2"]])
            waitForRendering(page)
            const beta = findChild(page, "device 10.0.0.2")
            verify(beta)
            compare(beta.selected, false)
            mouseClick(beta)
            compare(beta.selected, true)
            waitForRendering(page)
            // The same row, toggled in place.
            compare(findChild(page, "device 10.0.0.2"), beta)
            mouseClick(beta)
            compare(beta.selected, false)
        }

        // Names from the network are shown as plain text: no markup, no loaded image, and
        // control, bidi and separator characters escaped so the row cannot be rearranged.
        function test_hostileNames_data() {
            return [
                // An announcement cannot carry a colon; markup would read the entity as one.
                { tag: "image", name: "<img src=\"http&#58;//10.213.7.2/track.png\" width=300 height=200>",
                  shown: "<img src=\"http&#58;//10.213.7.2/track.png\" width=300 height=200>" },
                { tag: "bold", name: "<b>bold</b>", shown: "<b>bold</b>" },
                { tag: "heading", name: "<h1>big</h1>", shown: "<h1>big</h1>" },
                { tag: "link", name: "<a href=/etc/passwd>x</a>", shown: "<a href=/etc/passwd>x</a>" },
                { tag: "right-to-left override", name: "pc\u202Eexe.txt", shown: "pc\\u202Eexe.txt" },
                { tag: "line separator", name: "report.pdf\u2028.exe", shown: "report.pdf\\u2028.exe" },
            ]
        }
        function test_hostileNames(data) {
            hear([[data.name, "10.0.0.3"]])
            waitForRendering(page)
            const row = findChild(page, "device 10.0.0.3")
            verify(row)
            compare(row.name, data.shown)
            compare(row.Accessible.name, data.shown)
            const label = findChild(row, "deviceName")
            compare(label.textFormat, Text.PlainText)
            compare(label.text, data.shown)
            compare(label.lineCount, 1)
            compare(SendTest.networkRequests(), 0)
        }

        function test_modeToggle() {
            const toggle = findChild(page, "modeToggle")
            mouseClick(toggle)
            verify(page.screenState.isManualIp)
            const field = findChild(page, "addressField")
            tryCompare(field, "visible", true)
            waitForRendering(page)
            mouseClick(field)
            keyClick("1")
            keyClick(".")
            keyClick("2")
            compare(page.screenState.ipText, "1.2")
            mouseClick(toggle)
            verify(!page.screenState.isManualIp)
            compare(page.screenState.ipText, "1.2")
        }

        function test_cancelGuard() {
            verify(SendTest.startReceiver("127.0.0.1", true))
            page.screenState.addDroppedUrls(SendTest.makeFiles(3))
            hear([["alpha", "127.0.0.1"]])
            const button = findChild(page, "mainButton")
            tryCompare(button, "ready", true)
            waitForRendering(page)
            mouseClick(button)
            verify(page.screenState.isTransferring)

            const guard = findChild(page, "cancelGuard")
            mouseClick(findChild(page, "backButton"))
            tryCompare(guard, "opened", true)
            mouseClick(findChild(guard.footer, "cancelButton"))
            tryCompare(guard, "visible", false)
            verify(page.screenState.isTransferring)
            compare(stack.currentItem, page)

            mouseClick(findChild(page, "backButton"))
            tryCompare(guard, "opened", true)
            const state = page.screenState
            mouseClick(findChild(guard.footer, "deleteButton"))
            verify(!state.isTransferring)
            compare(state.run.statusText, "Error: Transfer canceled")
            tryVerify(() => stack.currentItem !== page)
        }
    }
}
