import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Layouts

// Where a run stands: the status line, the bar, bytes and speed, time left and the cancel
// button, in the run's colour. Parts that come and go are made when they show, so that screen
// readers learn where they are.
Rectangle {
    id: panel

    required property SendScreenState send
    readonly property SendProgress run: send.run

    readonly property bool failed: run.phase === Transfer.Error
    // Between two files of a run the phase is completed too; done is the run's end.
    readonly property bool done: run.phase === Transfer.Completed && !send.isTransferring
    readonly property bool transferring: run.phase === Transfer.Transferring
    readonly property bool showsBytes: transferring && send.fileCount > 0
    readonly property color tone: failed ? Theme.red : done ? Theme.green : Theme.cyan

    implicitHeight: content.implicitHeight + 2 * Theme.spacingL
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: Theme.hairline
    border.color: Qt.alpha(tone, 0.6)

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
        spacing: Theme.spacingS

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS
            PlainLabel {
                id: statusLine
                Layout.fillWidth: true
                text: panel.run.statusText
                color: panel.failed ? Theme.red : panel.done ? Theme.green : Theme.textPrimary
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            Loader {
                active: panel.transferring
                visible: active
                sourceComponent: PlainLabel {
                    text: (panel.run.progress * 100).toFixed(1) + "%"
                    color: Theme.cyan
                    font.weight: Font.DemiBold
                }
            }
        }
        ProgressBar {
            id: bar
            objectName: "runProgress"
            Layout.fillWidth: true
            from: 0
            to: 1
            value: panel.done ? 1 : panel.failed ? 0 : panel.run.progress
            Accessible.name: statusLine.text
            // The keys stop on it, so that readers can ask how far the run is.
            focusPolicy: Qt.TabFocus
            background: Rectangle {
                implicitHeight: Theme.spacingS
                radius: height / 2
                color: Qt.alpha("white", 0.08)
                Rectangle {
                    anchors { fill: parent; margins: -Theme.spacingXs }
                    visible: bar.visualFocus
                    radius: height / 2
                    color: "transparent"
                    border.width: Theme.focusWidth
                    border.color: Theme.cyan
                }
            }
            contentItem: Item {
                implicitHeight: Theme.spacingS
                Rectangle {
                    width: parent.width * bar.visualPosition
                    height: parent.height
                    radius: height / 2
                    color: panel.tone
                    Behavior on width { NumberAnimation { duration: Theme.durationShort; easing.type: Easing.OutCubic } }
                }
            }
        }
        Loader {
            active: panel.showsBytes
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                spacing: Theme.spacingS
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        Layout.fillWidth: true
                        text: panel.run.sentText
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textSecondary
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainLabel {
                        text: panel.run.speedText
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textSecondary
                    }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: panel.run.etaText
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignRight
                }
            }
        }
        Loader {
            active: panel.send.isTransferring
            visible: active
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: TextIconButton {
                iconName: "cancel"
                text: I18n.tr("cancel_transfer")
                textColor: Theme.red
                onClicked: panel.send.cancelTransfer()
            }
        }
    }
}
