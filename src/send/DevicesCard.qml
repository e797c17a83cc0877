import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Layouts

// The receivers heard on the network: header with select all and the turning scan icon, and
// one row per device, or a spinner while none is heard.
Card {
    id: card

    required property SendScreenState send

    implicitHeight: content.implicitHeight + 2 * Theme.spacingL

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
        spacing: Theme.spacingS

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            // The card's title, a stop of the keys: readers hear what it is for and whether the
            // search goes on.
            TextStop {
                Layout.fillWidth: true
                name: I18n.tr("scan_devices")
                description: I18n.tr("scan_devices_desc")
                contentItem: CardHeading {
                    text: I18n.tr("scan_devices")
                    Accessible.ignored: true
                }
            }
            Loader {
                active: !card.send.isTransferring && deviceRows.count > 0
                visible: active
                sourceComponent: TextButton {
                    textColor: Theme.cyan
                    text: I18n.tr(card.send.allDevicesSelected ? "deselect_all" : "select_all")
                    onClicked: card.send.toggleSelectAll()
                }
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
            Accessible.ignored: true
            text: I18n.tr("scan_devices_desc")
            font.pixelSize: Theme.fontCaption
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Loader {
            active: deviceRows.count === 0
            visible: active
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingS
            Layout.bottomMargin: Theme.spacingS
            sourceComponent: RowLayout {
                spacing: Theme.spacingM
                BusyIndicator {
                    implicitWidth: Theme.spacingXxl
                    implicitHeight: Theme.spacingXxl
                    Accessible.ignored: true
                }
                // A stop of the keys while no device is heard, so that readers learn why the
                // list is empty.
                TextStop {
                    name: I18n.tr("searching_devices")
                    contentItem: PlainLabel {
                        text: I18n.tr("searching_devices")
                        color: Theme.textSecondary
                        Accessible.ignored: true
                    }
                }
            }
        }
        // Rows are made only for what is in view (and a few beside it): hundreds of devices,
        // forged or not, cost the page and the accessibility tree no more than a handful.
        ListView {
            id: deviceRows
            objectName: "deviceList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, Theme.listMaxHeight)
            visible: count > 0
            spacing: Theme.spacingS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: card.send.devices
            Accessible.role: Accessible.List
            Accessible.name: I18n.tr("scan_devices")
            readonly property bool scrolls: contentHeight > height
            ScrollBar.vertical: ScrollBar {
                policy: deviceRows.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            delegate: DeviceRow {
                id: deviceRow
                required property int index
                objectName: "device " + deviceRow.ip
                width: deviceRows.width - (deviceRows.scrolls ? Theme.spacingM : 0)
                enabled: !card.send.isTransferring
                onClicked: card.send.toggleDevice(deviceRow.ip)
                // Tab walks on through the rows out of sight: the list follows the keys.
                onActiveFocusChanged: if (activeFocus) deviceRows.positionViewAtIndex(index, ListView.Contain)
            }
        }
    }
}
