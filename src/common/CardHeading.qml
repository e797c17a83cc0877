import QtQuick
import Skimlane.Common

// The heading of a card, on its leading side; long ones (German) go on to a second line.
PlainLabel {
    font.family: Theme.headingFont
    font.pixelSize: Theme.fontHeading
    font.weight: Font.DemiBold
    color: Theme.textPrimary
    wrapMode: Text.Wrap
    maximumLineCount: 3
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
}
