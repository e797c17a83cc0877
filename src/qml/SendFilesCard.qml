pragma ComponentBehavior: Bound
import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// The batch: a spinner while the picker answers, a tile to choose files, or the list with its
// total and the delete-after-send switch.
Rectangle {
    id: card

    required property SendScreenState send

    implicitHeight: content.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: send.fileCount > 0 ? 2 : 1
    border.color: send.fileCount > 0 ? Qt.alpha(Theme.indigo, 0.7) : Theme.border

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 8

        RowLayout {
            visible: card.send.isReadingFiles
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12
            BusyIndicator {
                running: parent.visible
                implicitWidth: 32
                implicitHeight: 32
            }
            PlainLabel {
                text: I18n.tr("reading_file_list")
                color: Theme.textSecondary
            }
        }

        CardButton {
            visible: !card.send.isReadingFiles && card.send.fileCount === 0
            Layout.fillWidth: true
            implicitHeight: 120
            enabled: !card.send.isTransferring
            color: Qt.alpha(Theme.indigo, 0.08)
            borderColor: Qt.alpha(Theme.indigo, 0.3)
            radius: 16
            accessibleName: I18n.tr("files")
            Accessible.description: I18n.tr("choose_from_finder")
            onClicked: card.send.pickFiles()
            contentItem: ColumnLayout {
                spacing: 4
                Item { Layout.fillHeight: true }
                AppIcon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "add_circle_outline"
                    size: 36
                    color: Theme.indigo
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: I18n.tr("files")
                    font.family: Theme.headingFont
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
                PlainLabel {
                    Layout.alignment: Qt.AlignHCenter
                    text: I18n.tr("choose_from_finder")
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
                Item { Layout.fillHeight: true }
            }
        }

        ColumnLayout {
            visible: !card.send.isReadingFiles && card.send.fileCount > 0
            Layout.fillWidth: true
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("selected_files", [["count", card.send.fileCount]])
                    font.family: Theme.headingFont
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                TextIconButton {
                    visible: !card.send.isTransferring
                    iconName: "add"
                    text: I18n.tr("add_file")
                    textColor: Theme.cyan
                    onClicked: card.send.pickFiles()
                }
                TextIconButton {
                    visible: !card.send.isTransferring
                    iconName: "delete_sweep"
                    text: I18n.tr("clear_all")
                    textColor: Theme.red
                    onClicked: card.send.clearAll()
                }
            }
            Repeater {
                model: card.send.files
                delegate: SendFileRow {
                    id: fileRow
                    required property int index
                    objectName: "file " + fileRow.name
                    Layout.fillWidth: true
                    running: card.send.isTransferring
                    onRemoveClicked: card.send.removeFile(index)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr("total_batch_size")
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
                PlainLabel {
                    text: card.send.totalSize
                    font.weight: Font.DemiBold
                    color: Theme.textPrimary
                }
            }
            RowLayout {
                Layout.fillWidth: true
                PlainLabel {
                    id: deleteLabel
                    Layout.fillWidth: true
                    text: I18n.tr("delete_files_after_sent")
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                AppSwitch {
                    checked: card.send.deleteAfterSend
                    enabled: !card.send.isTransferring
                    Accessible.name: deleteLabel.text
                    onToggled: card.send.deleteAfterSend = checked
                }
            }
        }
    }
}
