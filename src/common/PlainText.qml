import QtQuick

// A bare text item, for controls' own content: never read as markup.
Text {
    textFormat: Text.PlainText
}
