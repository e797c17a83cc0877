import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls

// A choice chip: outlined, filled in cyan when chosen; screen readers hear its text.
AbstractButton {
    id: chip

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Theme.chipHeight
    implicitWidth: label.implicitWidth + 2 * Theme.spacingM
    // One address of several: screen readers hear a radio button, checked for the one shown
    // (qml_accessibility.h puts the role on the bus).
    readonly property int accessibleRole: Accessible.RadioButton
    Accessible.name: text

    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Qt.alpha(Theme.cyan, 0.22) : chip.hovered ? Qt.alpha("white", 0.05) : "transparent"
        border.width: chip.visualFocus ? 2 : 1
        border.color: chip.checked || chip.visualFocus ? Theme.cyan : Qt.alpha("white", 0.2)
    }
    contentItem: PlainLabel {
        id: label
        text: chip.text
        font.pixelSize: Theme.fontCaption
        font.weight: chip.checked ? Font.DemiBold : Font.Normal
        color: chip.checked ? Theme.cyan : Theme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    // Enter chooses, as Space does.
    Keys.onReturnPressed: chip.clicked()
    Keys.onEnterPressed: chip.clicked()
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
