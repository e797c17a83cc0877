import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// Where the user receives: the status, the address as text and QR code, the request dialog,
// the live progress and the result from which the files open.
Page {
    id: page

    signal closed()
    StackView.onRemoved: closed()

    // A pane named by its title, not a tab: screen readers tell which screen the keys are on
    // (qml_accessibility.h puts the role on the bus).
    readonly property int accessibleRole: Accessible.Pane
    Accessible.name: I18n.tr("receive_file")
    background: Rectangle { color: Theme.background }
    header: ScreenTitleBar {
        id: titleBar
        title: I18n.tr("receive_file")
        onBackClicked: page.StackView.view.pop()
    }
    // The keys start on the way back, the page's first control; Tab goes on into the page.
    StackView.onActivated: Qt.callLater(page.focusFirst)
    function focusFirst() {
        const focused = page.Window.activeFocusItem
        if (!focused || !focused.visible || !focused.activeFocusOnTab)
            titleBar.focusBack()
    }

    // Escape and Alt+Left go back, unless the request dialog has the keys.
    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: page.StackView.status === StackView.Active && !requestAsker.opened
        onActivated: page.StackView.view.pop()
    }

    ReceiveScreenState {
        id: screenState
        onSnackBarRequested: (text, error) => snackBar.show(text, error)
    }

    // What had the keys (the address, the ring, Cancel) goes when the phase changes: they go on
    // from the status line then, which screen readers speak ("Receiving file...", "File
    // received successfully!").
    readonly property int phase: screenState.phase
    onPhaseChanged: Qt.callLater(page.keepKeys)
    function keepKeys() {
        const focused = page.Window.activeFocusItem
        if (page.StackView.status !== StackView.Active || requestAsker.opened
                || (focused && focused.visible && focused.activeFocusOnTab))
            return
        statusCard.focusText(Qt.OtherFocusReason)
    }

    FocusFollower { flickable: flick }
    Flickable {
        id: flick

        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * Theme.spacingXl
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column

            // The column keeps a readable width on a wide window.
            width: Math.min(flick.width - 2 * Theme.spacingL, Theme.contentMaxWidth)
            x: (flick.width - width) / 2
            y: Theme.spacingL
            spacing: Theme.spacingL

            ReceiveStatusCard {
                id: statusCard
                Layout.fillWidth: true
                serverRunning: screenState.isServerRunning
                text: screenState.statusText
                failed: screenState.phase === Transfer.Error
            }
            ReceiveCenter {
                Layout.alignment: Qt.AlignHCenter
                receive: screenState
            }
            // Parts that come and go are made when they show, so that screen readers learn
            // where they are.
            Loader {
                Layout.fillWidth: true
                active: screenState.phase === Transfer.Idle
                visible: active
                sourceComponent: ColumnLayout {
                    spacing: Theme.spacingL
                    AddressBlock {
                        Layout.fillWidth: true
                        receive: screenState
                    }
                    ReceiveInstructions {
                        Layout.fillWidth: true
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                active: screenState.phase === Transfer.Transferring
                visible: active
                sourceComponent: ReceivingFileCard {
                    receive: screenState
                }
            }
            Loader {
                Layout.fillWidth: true
                active: screenState.phase === Transfer.Completed
                visible: active
                sourceComponent: ReceiveResultCard {
                    receive: screenState
                }
            }
        }
    }

    RequestAsker {
        id: requestAsker
        question: screenState.request
        dialogName: "receiveRequestDialog"
    }
    SnackBar {
        id: snackBar
    }
}
