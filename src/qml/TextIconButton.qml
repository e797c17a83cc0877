import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// A flat button with a small icon before its text, in one colour.
Button {
    id: control

    required property string iconName
    property color color: Theme.cyan

    flat: true
    padding: 8
    contentItem: RowLayout {
        spacing: 4
        AppIcon {
            name: control.iconName
            size: 18
            color: control.color
        }
        Label {
            text: control.text
            color: control.color
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
