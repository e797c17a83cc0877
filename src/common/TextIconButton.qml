import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skimlane.Common

// A quiet button with a small icon before its text, both in its colour.
TextButton {
    id: control

    required property string iconName

    leftPadding: Theme.spacingS
    rightPadding: Theme.spacingS
    contentItem: RowLayout {
        spacing: Theme.spacingXs
        AppIcon {
            name: control.iconName
            size: Theme.iconInline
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
