pragma ComponentBehavior: Bound
import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// What arrived: one file with its buttons, or a batch as a list with a button per row; then
// the way back to waiting.
Card {
    id: card

    required property ReceiveScreenState receive
    readonly property bool isBatch: receive.batchFiles.count > 1

    implicitHeight: content.implicitHeight + 2 * Theme.cardPadding

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.cardPadding }
        spacing: Theme.spacingM

        // The keys stop on the heading; for one file, readers hear its name and size with it.
        TextStop {
            id: heading
            objectName: "resultHeading"
            Layout.fillWidth: true
            name: card.receive.resultHeading
            description: card.isBatch ? "" : card.receive.fileName + ", " + card.receive.fileSizeText
            contentItem: PlainLabel {
                text: card.receive.resultHeading
                horizontalAlignment: Text.AlignHCenter
                font.family: Theme.headingFont
                font.pixelSize: Theme.fontDisplay
                font.weight: Font.DemiBold
                color: Theme.green
                Accessible.ignored: true
            }
        }

        ListView {
            id: list
            Layout.fillWidth: true
            // Half a row shows below the fourth: the list scrolls.
            Layout.preferredHeight: Math.min(contentHeight, 4.5 * Theme.rowHeight)
            visible: card.isBatch
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height
            model: card.receive.batchFiles
            // Screen readers meet the batch as a list under the heading's name.
            Accessible.role: Accessible.List
            Accessible.name: card.receive.resultHeading
            ScrollBar.vertical: ScrollBar {}
            delegate: ResultFileRow {
                id: resultRow
                required property int index
                width: list.width
                divider: index > 0
                position: index + 1
                count: list.count
                onActivated: resultRow.isPackage ? card.receive.installFile(resultRow.path)
                                                 : card.receive.openFile(resultRow.path)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !card.isBatch
            spacing: Theme.spacingS
            PlainLabel {
                Layout.fillWidth: true
                text: card.receive.fileName
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.textPrimary
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.ignored: true
            }
            PlainLabel {
                Layout.fillWidth: true
                Accessible.ignored: true
                text: card.receive.fileSizeText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
            }
            ResultButton {
                Layout.fillWidth: true
                visible: card.receive.isPackage
                text: I18n.tr("install_application")
                Accessible.description: card.receive.fileName
                iconName: "android"
                color: Theme.cyan
                onClicked: card.receive.installApp()
            }
            ResultButton {
                Layout.fillWidth: true
                text: I18n.tr("open_file")
                Accessible.description: card.receive.fileName
                iconName: "open_in_new"
                color: Theme.green
                onClicked: card.receive.openReceivedFile()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXs
            AppIcon { name: "folder"; size: Theme.iconTiny; color: Theme.textSecondary }
            PlainLabel {
                objectName: "receivedFolderText"
                Layout.fillWidth: true
                // Open Folder carries it for screen readers.
                Accessible.ignored: true
                text: card.receive.receivedFolder
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
        }
        ResultButton {
            objectName: "openFolderButton"
            Layout.fillWidth: true
            outlined: true
            text: I18n.tr("open_folder")
            Accessible.description: card.receive.receivedFolder
            iconName: "folder_open"
            color: Theme.amber
            onClicked: card.receive.openReceivedFolder()
        }

        ResultButton {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXs
            outlined: true
            text: I18n.tr("show_qr_receive_more")
            iconName: "qr_code"
            color: Theme.cyan
            onClicked: card.receive.receiveMore()
        }
    }
}
