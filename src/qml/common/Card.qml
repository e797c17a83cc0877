import QtQuick
import Skimlane

// A surface on the page: flat, with a faint outline instead of a shadow.
Rectangle {
    color: Theme.surface
    radius: Theme.cardRadius
    border.width: 1
    border.color: Theme.border
}
