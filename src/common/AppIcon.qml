import QtQuick
import Skimlane.Common

// A Material icon drawn from the bundled icon font by its name.
PlainText {
    property string name
    property int size: Theme.iconMedium

    text: name
    font.family: Theme.iconFont
    font.pixelSize: size
    color: Theme.textPrimary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
