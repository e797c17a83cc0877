import QtQuick
import Skimlane.Common
import Skimlane.Home
import QtQuick.Controls
import QtQuick.Layouts

// One received file: its icon, name, size and folder, and what can be done with it.
CardButton {
    id: row

    // The real path and folder are for actions; name and folderText are for showing.
    required property string path
    required property string name
    required property string folder
    required property string folderText
    required property string sizeText
    required property string iconName
    required property string iconColor

    readonly property bool menuOpenedByKeys: rowMenu.openedByKeys

    signal folderClicked()
    signal removeClicked()
    signal deleteClicked()
    // A click on the row itself, or on its open button.
    signal openClicked()

    // Where the row stands in the list, for screen readers.
    property int position
    property int count

    accessibleName: name
    accessibleRole: Accessible.ListItem
    Accessible.description: [I18n.tr("position_of_count", [["position", position], ["count", count]]),
                             sizeText, folderText].join(", ")
    padding: Theme.spacingM
    radius: Theme.rowRadius
    onClicked: openClicked()
    // The Menu key opens the row's menu wherever the focus is on the row.
    Keys.onMenuPressed: rowMenu.openBelow(moreButton, true)

    contentItem: RowLayout {
        spacing: Theme.spacingM
        IconBadge {
            iconName: row.iconName
            accent: row.iconColor
            tint: 0.1
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXxs
            PlainLabel {
                Layout.fillWidth: true
                // The row's name and description carry it for screen readers.
                Accessible.ignored: true
                text: row.name
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                // The row's name and description carry it for screen readers.
                Accessible.ignored: true
                text: row.sizeText
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                AppIcon { name: "folder"; size: Theme.iconMicro; color: Theme.textDisabled }
                PlainLabel {
                    Layout.fillWidth: true
                    // The row's name and description carry it for screen readers.
                    Accessible.ignored: true
                    text: row.folderText
                    font.pixelSize: Theme.fontSmall
                    color: Theme.textDisabled
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        IconButton {
            iconName: "open_in_new"
            iconColor: Theme.cyan
            accessibleName: I18n.tr("open_named", [["name", row.name]])
            toolTipText: I18n.tr("open_file")
            onClicked: row.openClicked()
        }
        IconButton {
            iconName: "folder_open"
            iconColor: Theme.amber
            accessibleName: I18n.tr("show_in_folder_named", [["name", row.name]])
            toolTipText: I18n.tr("open_folder")
            onClicked: row.folderClicked()
        }
        IconButton {
            id: moreButton
            objectName: "rowMoreButton"
            iconName: "more_vert"
            accessibleName: I18n.tr("more_options_for", [["name", row.name]])
            toolTipText: I18n.tr("more_options")
            onClicked: rowMenu.openBelow(moreButton, moreButton.visualFocus)

            AppMenu {
                id: rowMenu
                objectName: "rowMenu"
                title: moreButton.accessibleName
                AppMenuItem {
                    objectName: "removeItem"
                    text: I18n.tr("remove_from_history")
                    onTriggered: row.removeClicked()
                }
                AppMenuItem {
                    objectName: "deleteItem"
                    text: I18n.tr("delete_file_disk")
                    textColor: Theme.red
                    onTriggered: row.deleteClicked()
                }
            }
        }
    }
}
