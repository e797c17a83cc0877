import QtQuick
import Skimlane.Common

// A surface on the page: flat, with a faint outline instead of a shadow.
Rectangle {
    color: Theme.surface
    radius: Theme.cardRadius
    border.width: Theme.hairline
    border.color: Theme.border
}
