import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Layouts

// One receiver heard on the network; a click chooses it or lets it go.
CardButton {
    id: row

    // The device list's roles.
    required property string ip
    required property string name
    required property bool selected

    accessibleName: name
    // A choice among the receivers: a check box for screen readers, its address said after it.
    accessibleRole: Accessible.CheckBox
    Accessible.description: ip
    // Screen readers hear the button's own checked state (Qt overrides Accessible.checked on
    // buttons); not checkable, so a click changes nothing before the state object answers.
    checked: selected
    padding: Theme.spacingM
    radius: Theme.controlRadius
    color: selected ? Qt.alpha(Theme.cyan, 0.1) : Qt.alpha("white", 0.03)
    borderColor: selected ? Theme.cyan : Theme.border

    contentItem: RowLayout {
        spacing: Theme.spacingM
        AppIcon {
            name: "computer"
            color: row.selected ? Theme.cyan : Theme.textSecondary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            PlainLabel {
                objectName: "deviceName"
                Layout.fillWidth: true
                text: row.name
                font.weight: Font.Bold
                color: Theme.textPrimary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.ip
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        Rectangle {
            implicitWidth: Theme.iconMedium
            implicitHeight: Theme.iconMedium
            radius: width / 2
            color: row.selected ? Theme.cyan : "transparent"
            border.width: row.selected ? 0 : Theme.strongBorder
            border.color: Theme.textDisabled
            AppIcon {
                anchors.centerIn: parent
                visible: row.selected
                name: "check"
                size: Theme.iconTiny
                color: Theme.background
            }
        }
    }
}
