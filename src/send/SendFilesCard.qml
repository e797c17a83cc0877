import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Layouts

// The batch: a spinner while the picker answers, a tile to choose files, or the list with its
// total and the delete-after-send switch. Parts that come and go are made when they show, so
// that screen readers learn where they are.
Rectangle {
    id: card

    required property SendScreenState send
    // Asks before the switch turns on deleting the originals.
    signal deleteAfterSendRequested()
    // Rows the file list shows at most; it scrolls for the rest.
    readonly property int shownRows: 6

    // The keys go to the tile that chooses files, or to the list when there are files.
    function focusBatch() {
        const target = tileLoader.item || (listLoader.item && listLoader.item.fileList)
        if (target)
            target.forceActiveFocus(Qt.TabFocusReason)
    }

    implicitHeight: content.implicitHeight + 2 * Theme.spacingL
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: send.fileCount > 0 ? Theme.strongBorder : Theme.hairline
    border.color: send.fileCount > 0 ? Qt.alpha(Theme.indigo, 0.7) : Theme.border

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingL }
        spacing: Theme.spacingS

        Loader {
            active: card.send.isReadingFiles
            visible: active
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: Theme.spacingL
            Layout.bottomMargin: Theme.spacingL
            sourceComponent: RowLayout {
                spacing: Theme.spacingM
                BusyIndicator {
                    implicitWidth: Theme.spacingXxl
                    implicitHeight: Theme.spacingXxl
                }
                PlainLabel {
                    text: I18n.tr("reading_file_list")
                    color: Theme.textSecondary
                }
            }
        }

        Loader {
            id: tileLoader
            active: !card.send.isReadingFiles && card.send.fileCount === 0
            visible: active
            Layout.fillWidth: true
            sourceComponent: CardButton {
                objectName: "chooseFilesTile"
                implicitHeight: Theme.tileHeight
                enabled: !card.send.isTransferring
                color: Qt.alpha(Theme.indigo, 0.08)
                borderColor: Qt.alpha(Theme.indigo, 0.3)
                radius: Theme.spacingL
                accessibleName: I18n.tr("files")
                Accessible.description: I18n.tr("choose_from_finder")
                onClicked: card.send.pickFiles()
                contentItem: ColumnLayout {
                    spacing: Theme.spacingXs
                    Item { Layout.fillHeight: true }
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "add_circle_outline"
                        size: Theme.iconLarge
                        color: Theme.indigo
                    }
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        text: I18n.tr("files")
                        font.family: Theme.headingFont
                        font.pixelSize: Theme.fontHeading
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                    }
                    PlainLabel {
                        Layout.alignment: Qt.AlignHCenter
                        text: I18n.tr("choose_from_finder")
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textSecondary
                    }
                    Item { Layout.fillHeight: true }
                }
            }
        }

        // A folder joins as its files, from the empty batch as from the list's header.
        Loader {
            active: tileLoader.active
            visible: active
            Layout.alignment: Qt.AlignHCenter
            sourceComponent: TextIconButton {
                objectName: "addFolderTileButton"
                iconName: "create_new_folder"
                text: I18n.tr("add_folder")
                textColor: Theme.cyan
                enabled: !card.send.isTransferring
                onClicked: card.send.pickFolder()
            }
        }

        Loader {
            id: listLoader
            active: !card.send.isReadingFiles && card.send.fileCount > 0
            visible: active
            Layout.fillWidth: true
            sourceComponent: ColumnLayout {
                readonly property alias fileList: fileList
                spacing: Theme.spacingS

                // The actions go under the heading where both do not fit on one line, so that
                // the count is never cut off.
                GridLayout {
                    id: batchHeader
                    Layout.fillWidth: true
                    columns: width >= heading.implicitWidth + actions.lineWidth + columnSpacing
                             ? 2 : 1
                    columnSpacing: Theme.spacingXs
                    rowSpacing: 0
                    PlainLabel {
                        id: heading
                        Layout.fillWidth: true
                        text: I18n.tr("selected_files", [["count", card.send.fileCount]])
                        font.family: Theme.headingFont
                        font.pixelSize: Theme.fontHeading
                        font.weight: Font.DemiBold
                        color: Theme.textPrimary
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                    Loader {
                        id: actions
                        // The buttons on one line; under the heading they wrap where even that
                        // line is too narrow (a long language at the narrowest window).
                        readonly property real lineWidth: item ? item.lineWidth : 0
                        active: !card.send.isTransferring
                        visible: active
                        Layout.fillWidth: batchHeader.columns === 1
                        Layout.alignment: batchHeader.columns > 1 ? Qt.AlignRight : Qt.AlignLeft
                        sourceComponent: Flow {
                            readonly property real lineWidth: addFileButton.implicitWidth
                                                              + addFolderButton.implicitWidth
                                                              + clearAllButton.implicitWidth
                                                              + 2 * spacing
                            spacing: Theme.spacingXs
                            TextIconButton {
                                id: addFileButton
                                iconName: "add"
                                text: I18n.tr("add_file")
                                textColor: Theme.cyan
                                onClicked: card.send.pickFiles()
                            }
                            TextIconButton {
                                id: addFolderButton
                                objectName: "addFolderButton"
                                iconName: "create_new_folder"
                                text: I18n.tr("add_folder")
                                textColor: Theme.cyan
                                onClicked: card.send.pickFolder()
                            }
                            TextIconButton {
                                id: clearAllButton
                                objectName: "clearAllButton"
                                iconName: "delete_sweep"
                                text: I18n.tr("clear_all")
                                textColor: Theme.red
                                onClicked: card.send.clearAll()
                            }
                        }
                    }
                }
                // Only the rows in sight (and a few either side) exist: a batch of
                // thousands costs no more than a few rows, and a changing row lays out nothing
                // but itself. One Tab stop; the arrows move through the files.
                ListView {
                    id: fileList
                    objectName: "fileList"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(count, card.shownRows)
                                            * (Theme.mainButtonHeight + spacing) - spacing
                    spacing: Theme.spacingS
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    activeFocusOnTab: true
                    // The list follows the keys in a fixed short time, however far the row.
                    highlightMoveDuration: Theme.durationMedium
                    highlightMoveVelocity: -1
                    readonly property bool scrolls: contentHeight > height
                    model: card.send.files
                    Accessible.role: Accessible.List
                    Accessible.name: I18n.tr("files")
                    // Always shown when there is more, so that the rows out of sight are known.
                    ScrollBar.vertical: ScrollBar {
                        id: fileBar
                        policy: fileList.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                    }
                    // Back in the list, the keys go on where they were.
                    onActiveFocusChanged: if (activeFocus) positionViewAtIndex(currentIndex, ListView.Contain)
                    delegate: SendFileRow {
                        id: fileRow
                        required property int index
                        objectName: "file " + fileRow.name
                        width: fileList.width
                        trailingGap: fileList.scrolls ? fileBar.width : 0
                        running: card.send.isTransferring
                        onRemoveClicked: card.send.removeFile(index)
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacingXs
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
                        objectName: "deleteAfterSendSwitch"
                        checked: card.send.deleteAfterSend
                        enabled: !card.send.isTransferring
                        Accessible.name: deleteLabel.text
                        onToggled: {
                            if (checked) {
                                // Stays off until the person agrees.
                                checked = Qt.binding(() => card.send.deleteAfterSend)
                                card.deleteAfterSendRequested()
                            } else {
                                card.send.deleteAfterSend = false
                            }
                        }
                    }
                }
            }
        }
    }
}
