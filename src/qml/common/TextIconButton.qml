import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skimlane

// A quiet button with a small icon before its text, both in its colour.
TextButton {
    id: control

    required property string iconName

    leftPadding: 10
    rightPadding: 10
    contentItem: RowLayout {
        spacing: Theme.spacingXs
        AppIcon {
            name: control.iconName
            size: 18
            color: control.textColor
        }
        PlainText {
            text: control.text
            font: control.font
            color: control.textColor
            elide: Text.ElideRight
        }
    }
}
