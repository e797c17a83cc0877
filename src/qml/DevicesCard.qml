pragma ComponentBehavior: Bound
import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// The receivers heard on the network: header with select all and the turning scan icon, and
// one row per device, or a spinner while none is heard.
Card {
    id: card

    required property SendScreenState send

    implicitHeight: content.implicitHeight + 32

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            PlainLabel {
                Layout.fillWidth: true
                text: I18n.tr("scan_devices")
                font.family: Theme.headingFont
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            TextButton {
                visible: !card.send.isTransferring && deviceRows.count > 0
                textColor: Theme.cyan
                text: I18n.tr(card.send.allDevicesSelected ? "deselect_all" : "select_all")
                onClicked: card.send.toggleSelectAll()
            }
            AppIcon {
                id: scanIcon
                visible: !card.send.isTransferring
                name: "sync"
                color: Theme.cyan
                // On the render thread, so that a busy event loop does not make it stutter.
                RotationAnimator on rotation {
                    running: scanIcon.visible
                    from: 0
                    to: 360
                    duration: 2000
                    loops: Animation.Infinite
                }
            }
        }
        PlainLabel {
            Layout.fillWidth: true
            text: I18n.tr("scan_devices_desc")
            font.pixelSize: 12
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        RowLayout {
            visible: deviceRows.count === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 12
            BusyIndicator {
                running: parent.visible
                implicitWidth: 28
                implicitHeight: 28
            }
            PlainLabel {
                text: I18n.tr("searching_devices")
                color: Theme.textSecondary
            }
        }
        Repeater {
            id: deviceRows
            model: card.send.devices
            delegate: DeviceRow {
                id: deviceRow
                objectName: "device " + deviceRow.ip
                Layout.fillWidth: true
                enabled: !card.send.isTransferring
                onClicked: card.send.toggleDevice(deviceRow.ip)
            }
        }
    }
}
