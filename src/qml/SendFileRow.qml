import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// One file of the batch: its icon and tint by mark, name, size and the trailing mark.
Rectangle {
    id: row

    // path, name, size, state ("pending", "sending", "success", "failed")
    required property var file
    required property bool running
    signal removeClicked()

    readonly property color tint: file.state === "success" ? Theme.green
                                : file.state === "failed" ? Theme.red
                                : file.state === "sending" ? Theme.cyan : Theme.indigo

    implicitHeight: 56
    radius: Theme.controlRadius
    color: Qt.alpha(tint, 0.08)
    border.width: 1
    border.color: Qt.alpha(tint, 0.25)
    Behavior on color { ColorAnimation { duration: 200; easing.type: Easing.OutCubic } }

    RowLayout {
        anchors { fill: parent; leftMargin: 12; rightMargin: 4 }
        spacing: 12
        AppIcon {
            name: "insert_drive_file"
            color: row.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            PlainLabel {
                Layout.fillWidth: true
                text: row.file.name
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.file.size
                font.pixelSize: 12
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            implicitWidth: 40
            implicitHeight: 40
            readonly property bool removable: !row.running
                                              && (row.file.state === "pending" || row.file.state === "sending")
            IconButton {
                anchors.centerIn: parent
                visible: parent.removable
                iconName: "close"
                iconSize: 18
                iconColor: Theme.textSecondary
                accessibleName: I18n.tr("remove")
                onClicked: row.removeClicked()
            }
            AppIcon {
                anchors.centerIn: parent
                visible: !parent.removable && row.file.state !== "sending"
                size: 20
                name: row.file.state === "success" ? "check_circle"
                    : row.file.state === "failed" ? "error" : "schedule"
                color: row.file.state === "success" ? Theme.green
                     : row.file.state === "failed" ? Theme.red : Theme.textDisabled
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: !parent.removable && row.file.state === "sending"
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
        }
    }
}
