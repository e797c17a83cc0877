import QtQuick
import QtQuick.Controls
import Skimlane.Common

// Every text on screen: names, paths and messages from other devices are shown as they are,
// never read as markup (a tag would load images or links).
Label {
    id: label

    textFormat: Text.PlainText

    // Where an ellipsis hides part of the text, the mouse sees the whole as a tooltip (screen
    // readers hear it whole as the label's name). Made only while hovered, and plain text too.
    // A label showing a shortened form of something (a name from the network) gives it here.
    property string toolTipText: text
    readonly property bool showsLess: truncated || toolTipText !== text
    HoverHandler {
        id: hover
        enabled: label.showsLess
    }
    Loader {
        active: hover.hovered && label.showsLess
        sourceComponent: ToolTip {
            visible: true
            delay: 600
            // Escape stays with the menu or dialog the label may lie under.
            closePolicy: Popup.NoAutoClose
            contentItem: PlainText {
                text: label.toolTipText
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
        }
    }
}
