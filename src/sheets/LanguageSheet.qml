import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Controls
import QtQuick.Layouts

// The nine languages; choosing one switches the whole interface at once and closes the sheet.
BottomSheet {
    id: sheet

    title: I18n.tr("choose_language")
    maxHeightFraction: 0.72

    // The keys start on the language in use.
    initialFocusItem: {
        for (let index = 0; index < rows.count; ++index) {
            const row = rows.itemAt(index)
            if (row && row.current)
                return row
        }
        return null
    }

    Repeater {
        id: rows
        model: AppContext.languages
        delegate: CardButton {
            id: languageRow
            required property var modelData
            required property int index
            objectName: "language-" + index
            readonly property bool current: AppContext.language.currentLanguage === modelData.language

            Layout.fillWidth: true
            accessibleName: modelData.name
            // One of nine: screen readers hear a radio button, checked for the language in use.
            accessibleRole: Accessible.RadioButton
            padding: Theme.spacingM
            radius: Theme.controlRadius
            color: current ? Qt.alpha(Theme.cyan, 0.08) : "transparent"
            borderColor: current ? Qt.alpha(Theme.cyan, 0.4) : Theme.border
            // Screen readers hear the current language as checked.
            checked: current
            onClicked: {
                AppContext.language.setLanguage(modelData.language)
                sheet.close()
            }
            contentItem: RowLayout {
                spacing: Theme.spacingM
                AppIcon {
                    name: languageRow.current ? "check_circle" : "language"
                    color: languageRow.current ? Theme.cyan : Theme.textSecondary
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: languageRow.modelData.name
                    font.weight: languageRow.current ? Font.Bold : Font.Medium
                    color: Theme.textPrimary
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
