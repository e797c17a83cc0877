import QtQuick
import QtQuick.Controls
import QtTest
import Skimlane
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
            SendTest.watch(page.screenState)
            if (stack.currentItem === page) {
                page.screenState._cancelTransfer()
                stack.pop(null, StackView.Immediate)
            }
            // The page stops discovery when it goes; the next one must not start before.
            tryVerify(() => SendTest.watchedIsGone(), 5000)
            SendTest.stopReceivers()
        }

        function hear(devices) {
            tryVerify(() => {
                for (const device of devices)
                    SendTest.announce(device[0], device[1])
                return page.screenState.devices.length === devices.length
            }, 5000)
        }

        function test_mainButton() {
            const button = findChild(page, "mainButton")
            verify(!button.enabled)
            compare(button.text, "Start Share (0 files)")
            verify(SendTest.startReceiver("127.0.0.1", false))
            page.screenState.addDroppedUrls(SendTest.makeFiles(2))
            hear([["alpha", "127.0.0.1"]])
            tryCompare(button, "enabled", true)
            compare(button.text, "Start Share (2 files)")
            mouseClick(button)
            verify(page.screenState.isTransferring)
            verify(!button.visible)
            tryCompare(page.screenState, "status", "completed", 20000)
            tryVerify(() => SendTest.storedCount() === 2)
            tryCompare(button, "text", "Resume Share (0 remaining)")
        }

        function test_deviceRow() {
            hear([["alpha", "10.0.0.1"], ["beta", "10.0.0.2"]])
            waitForRendering(page)
            const beta = findChild(page, "device 10.0.0.2")
            verify(beta)
            compare(page.screenState.devices[1].selected, false)
            mouseClick(beta)
            compare(page.screenState.devices[1].selected, true)
            waitForRendering(page)
            mouseClick(findChild(page, "device 10.0.0.2"))
            compare(page.screenState.devices[1].selected, false)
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
            tryCompare(button, "enabled", true)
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
            compare(state.statusText, "Error: Transfer canceled")
            tryVerify(() => stack.currentItem !== page)
        }
    }
}
