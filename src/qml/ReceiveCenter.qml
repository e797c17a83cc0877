import QtQuick
import Skimlane
import QtQuick.Controls

// The 200×200 square in its 280×280 area: the QR code (or a spinner while there is no
// address), the progress ring, or the green check; radar rings behind it while waiting.
Item {
    id: center

    required property ReceiveScreenState receive

    implicitWidth: 280
    implicitHeight: 280

    RadarRing { diameter: 260; lineWidth: 2; running: center.receive.isWaiting }
    RadarRing { diameter: 180; lineWidth: 1.5; running: center.receive.isWaiting }

    Rectangle {
        anchors.centerIn: parent
        width: 200
        height: 200
        radius: 24
        color: Theme.surface
        border.width: 1
        border.color: Theme.border

        QrCodeItem {
            anchors.fill: parent
            visible: !center.receive.isTransferring && !center.receive.isCompleted
                     && center.receive.selectedIp.length > 0
            text: center.receive.selectedIp
            Accessible.role: Accessible.Graphic
            Accessible.name: "qr code"
        }
        BusyIndicator {
            anchors.centerIn: parent
            visible: !center.receive.isTransferring && !center.receive.isCompleted
                     && center.receive.selectedIp.length === 0
            running: visible
        }
        ProgressRing {
            anchors.centerIn: parent
            visible: center.receive.isTransferring
            progress: center.receive.progress
        }
        Rectangle {
            anchors.centerIn: parent
            visible: center.receive.isCompleted
            width: 120
            height: 120
            radius: 60
            color: Qt.alpha(Theme.green, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: "check_circle"
                size: 88
                color: Theme.green
            }
        }
    }
}
