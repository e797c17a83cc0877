import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Layouts

// One batch of the History sheet: with whom and when, each file with its size and result, and
// what can be done with it. A request that never became a transfer is one line.
Card {
    id: card

    required property int index
    required property string kind
    required property string title
    required property string time
    required property var files
    required property bool canSendAgain
    required property bool canOpenFolder

    signal sendAgainClicked(int row)
    signal openFolderClicked(int row)
    signal fileClicked(int row, int file)
    signal removeClicked(int row)

    readonly property bool isRequest: kind === "request"

    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 2 * Theme.spacingM
    radius: Theme.rowRadius
    Accessible.role: Accessible.ListItem
    Accessible.name: card.title

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.spacingM }
        spacing: Theme.spacingS
        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingM
            IconBadge {
                Layout.alignment: Qt.AlignTop
                iconName: card.isRequest ? "notifications_paused"
                                         : card.kind === "sent" ? "upload" : "download"
                accent: card.isRequest ? Theme.amber : card.kind === "sent" ? Theme.violet : Theme.cyan
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXs
                PlainLabel {
                    Layout.fillWidth: true
                    text: card.title
                    font.bold: true
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                PlainLabel {
                    Layout.fillWidth: true
                    visible: !card.isRequest
                    text: card.time
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
        Repeater {
            model: card.files
            // A stored file opens on a click, wherever the received-files folder is now.
            delegate: CardButton {
                id: fileRow
                required property var modelData
                required property int index
                Layout.fillWidth: true
                enabled: modelData.openable
                focusPolicy: modelData.openable ? Qt.StrongFocus : Qt.NoFocus
                accessibleName: modelData.name
                Accessible.description: modelData.detail
                color: "transparent"
                borderColor: "transparent"
                radius: Theme.controlRadius
                padding: Theme.spacingXs
                onClicked: card.fileClicked(card.index, index)
                contentItem: ColumnLayout {
                    spacing: 0
                    PlainLabel {
                        Layout.fillWidth: true
                        text: fileRow.modelData.name
                        color: fileRow.modelData.openable ? Theme.cyan : Theme.textPrimary
                        elide: Text.ElideMiddle
                        horizontalAlignment: Text.AlignLeft
                    }
                    PlainLabel {
                        Layout.fillWidth: true
                        text: fileRow.modelData.detail
                        font.pixelSize: Theme.fontCaption
                        color: fileRow.modelData.failed ? Theme.red : Theme.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignLeft
                    }
                }
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            TextIconButton {
                objectName: "sendAgainButton"
                visible: card.canSendAgain
                iconName: "replay"
                text: I18n.tr("send_again")
                textColor: Theme.violet
                Accessible.description: card.title
                onClicked: card.sendAgainClicked(card.index)
            }
            TextIconButton {
                objectName: "openFolderButton"
                visible: card.canOpenFolder
                iconName: "folder_open"
                text: I18n.tr("open_folder")
                textColor: Theme.cyan
                Accessible.description: card.title
                onClicked: card.openFolderClicked(card.index)
            }
            TextIconButton {
                objectName: "removeButton"
                iconName: "visibility_off"
                text: I18n.tr("remove_from_history")
                textColor: Theme.textSecondary
                Accessible.description: card.title
                onClicked: card.removeClicked(card.index)
            }
        }
    }
}
