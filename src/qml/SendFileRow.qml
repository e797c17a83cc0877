import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// One file of the batch: its icon and tint by mark, name, size and the trailing mark.
Rectangle {
    id: row

    // The batch model's roles.
    required property string name
    required property string size
    required property int mark
    required property bool running
    signal removeClicked()

    readonly property color tint: mark === Transfer.Sent ? Theme.green
                                : mark === Transfer.Failed ? Theme.red
                                : mark === Transfer.Sending ? Theme.cyan : Theme.indigo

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
                text: row.name
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.size
                font.pixelSize: 12
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            implicitWidth: 40
            implicitHeight: 40
            readonly property bool removable: !row.running
                                              && (row.mark === Transfer.Pending || row.mark === Transfer.Sending)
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
                visible: !parent.removable && row.mark !== Transfer.Sending
                size: 20
                name: row.mark === Transfer.Sent ? "check_circle"
                    : row.mark === Transfer.Failed ? "error" : "schedule"
                color: row.mark === Transfer.Sent ? Theme.green
                     : row.mark === Transfer.Failed ? Theme.red : Theme.textDisabled
            }
            BusyIndicator {
                anchors.centerIn: parent
                visible: !parent.removable && row.mark === Transfer.Sending
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
        }
    }
}
