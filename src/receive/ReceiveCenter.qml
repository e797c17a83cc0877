import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls

// A square in its area, five sevenths as wide: the QR code (or a spinner while there is no
// address), the progress ring, or the green check; radar rings behind it while waiting.
Item {
    id: center

    required property ReceiveScreenState receive

    readonly property bool waiting: receive.phase === Transfer.Idle
    readonly property bool transferring: receive.phase === Transfer.Transferring
    readonly property bool completed: receive.phase === Transfer.Completed
    // Neither the ring nor the check: the QR code, or a spinner while there is no address.
    readonly property bool showsAddress: !transferring && !completed

    implicitWidth: Theme.centreSize
    implicitHeight: Theme.centreSize

    RadarRing { diameter: center.width * 13 / 14; lineWidth: 2; running: center.waiting }
    RadarRing { diameter: center.width * 9 / 14; lineWidth: 1.5; running: center.waiting }

    Rectangle {
        anchors.centerIn: parent
        width: center.width * 5 / 7
        height: width
        radius: Theme.sheetRadius
        color: Theme.surface
        border.width: qrCode.activeFocus ? Theme.focusWidth : Theme.hairline
        border.color: qrCode.activeFocus ? Theme.cyan : Theme.border

        QrCodeItem {
            id: qrCode
            anchors.fill: parent
            visible: center.showsAddress && center.receive.selectedIp.length > 0
            text: center.receive.selectedIp
            activeFocusOnTab: true
            Accessible.role: Accessible.Graphic
            Accessible.name: "qr code"
            Accessible.description: I18n.tr("qr_code_description", [["address", center.receive.selectedIp]])
        }
        // The address below says "Loading IP..." meanwhile.
        BusyIndicator {
            anchors.centerIn: parent
            visible: center.showsAddress && center.receive.selectedIp.length === 0
            running: visible
            Accessible.ignored: true
        }
        ProgressRing {
            anchors.centerIn: parent
            visible: center.transferring
            value: center.receive.transferProgress.progress
            Accessible.name: center.receive.fileName
        }
        Rectangle {
            anchors.centerIn: parent
            visible: center.completed
            width: parent.width * 3 / 5
            height: width
            radius: width / 2
            color: Qt.alpha(Theme.green, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: "check_circle"
                size: parent.width * 11 / 15
                color: Theme.green
            }
        }
    }
}
