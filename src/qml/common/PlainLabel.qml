import QtQuick
import QtQuick.Controls

// Every text on screen: names, paths and messages from other devices are shown as they are,
// never read as markup (a tag would load images or links).
Label {
    textFormat: Text.PlainText
}
