import QtQuick
import QtQuick.Controls
import Skimlane

// Every text on screen: names, paths and messages from other devices are shown as they are,
// never read as markup (a tag would load images or links).
Label {
    id: label

    textFormat: Text.PlainText

    // Where an ellipsis hides part of the text, the mouse sees the whole as a tooltip (screen
    // readers hear it whole as the label's name). Made only while hovered, and plain text too.
    HoverHandler {
        id: hover
        enabled: label.truncated
    }
    Loader {
        active: hover.hovered && label.truncated
        sourceComponent: ToolTip {
            visible: true
            delay: 600
            // Escape stays with the menu or dialog the label may lie under.
            closePolicy: Popup.NoAutoClose
            contentItem: PlainText {
                text: label.text
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
        }
    }
}
