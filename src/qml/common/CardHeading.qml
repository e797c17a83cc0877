import QtQuick
import Skimlane

// The heading of a card, on its leading side.
PlainLabel {
    font.family: Theme.headingFont
    font.pixelSize: Theme.fontHeading
    font.weight: Font.DemiBold
    color: Theme.textPrimary
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignLeft
}
