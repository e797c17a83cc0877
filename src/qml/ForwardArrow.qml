import QtQuick
import Skimlane

// A small arrow pointing the way the text reads.
AppIcon {
    name: "arrow_forward_ios"
    size: 16
    color: Theme.textSecondary
    transform: Scale {
        origin.x: width / 2
        xScale: AppContext.rightToLeft ? -1 : 1
    }
}
