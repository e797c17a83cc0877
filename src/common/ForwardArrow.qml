import QtQuick
import Skimlane.Common

// A small arrow pointing the way the text reads.
AppIcon {
    id: arrow
    name: "arrow_forward_ios"
    size: Theme.iconTiny
    color: Theme.textSecondary
    transform: Scale {
        origin.x: arrow.width / 2
        xScale: AppContext.rightToLeft ? -1 : 1
    }
}
