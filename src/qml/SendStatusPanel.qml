import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// Where a run stands: the status line, the bar, bytes and speed, time left and the cancel
// button, in the run's colour.
Rectangle {
    id: panel

    required property SendScreenState send
    readonly property SendProgress run: send.run

    readonly property bool failed: run.phase === Transfer.Error
    // Between two files of a run the phase is completed too; done is the run's end.
    readonly property bool done: run.phase === Transfer.Completed && !send.isTransferring
    readonly property bool transferring: run.phase === Transfer.Transferring
    readonly property color tone: failed ? Theme.red : done ? Theme.green : Theme.cyan

    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: Qt.alpha(tone, 0.6)

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PlainLabel {
                Layout.fillWidth: true
                text: panel.run.statusText
                color: panel.failed ? Theme.red : panel.done ? Theme.green : Theme.textPrimary
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                visible: panel.transferring
                text: (panel.run.progress * 100).toFixed(1) + "%"
                color: Theme.cyan
                font.weight: Font.DemiBold
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 8
            radius: 4
            color: Qt.alpha("white", 0.08)
            Rectangle {
                readonly property real fraction: panel.done ? 1 : panel.failed ? 0 : panel.run.progress
                width: parent.width * fraction
                height: parent.height
                radius: parent.radius
                color: panel.tone
                Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            }
        }
        RowLayout {
            visible: panel.transferring && panel.send.fileCount > 0
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: panel.run.sentText
                font.pixelSize: 12
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                text: panel.run.speedText
                font.pixelSize: 12
                color: Theme.textSecondary
            }
        }
        PlainLabel {
            visible: panel.transferring && panel.send.fileCount > 0
            Layout.fillWidth: true
            text: panel.run.etaText
            font.pixelSize: 12
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignRight
        }
        TextIconButton {
            visible: panel.send.isTransferring
            Layout.alignment: Qt.AlignHCenter
            iconName: "cancel"
            text: I18n.tr("cancel_transfer")
            textColor: Theme.red
            onClicked: panel.send.cancelTransfer()
        }
    }
}
