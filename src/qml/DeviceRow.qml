import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// One receiver heard on the network; a click chooses it or lets it go.
CardButton {
    id: row

    // ip, name, selected
    required property var device

    accessibleName: device.name
    // Screen readers hear the button's own checked state (Qt overrides Accessible.checked on
    // buttons); not checkable, so a click changes nothing before the state object answers.
    checked: device.selected
    padding: 12
    radius: Theme.controlRadius
    color: device.selected ? Qt.alpha(Theme.cyan, 0.1) : Qt.alpha("white", 0.03)
    borderColor: device.selected ? Theme.cyan : Theme.border

    contentItem: RowLayout {
        spacing: 12
        AppIcon {
            name: "computer"
            color: row.device.selected ? Theme.cyan : Theme.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            PlainLabel {
                Layout.fillWidth: true
                text: row.device.name
                font.weight: Font.Bold
                color: Theme.textPrimary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.device.ip
                font.pixelSize: 12
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        Rectangle {
            implicitWidth: 24
            implicitHeight: 24
            radius: 12
            color: row.device.selected ? Theme.cyan : "transparent"
            border.width: row.device.selected ? 0 : 2
            border.color: Theme.textDisabled
            AppIcon {
                anchors.centerIn: parent
                visible: row.device.selected
                name: "check"
                size: 16
                color: Theme.background
            }
        }
    }
}
