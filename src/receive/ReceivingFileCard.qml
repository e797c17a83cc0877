import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// The file arriving: its name, "{sent} of {total}", the speed in cyan, and Cancel.
Card {
    id: card

    required property ReceiveScreenState receive

    implicitHeight: content.implicitHeight + 2 * Theme.cardPadding

    ColumnLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.cardPadding }
        spacing: Theme.spacingM
        // The keys stop on the file's name; screen readers hear how much has come and how fast.
        TextStop {
            id: fileText
            objectName: "receivingFile"
            Layout.fillWidth: true
            name: card.receive.fileName
            description: card.receive.transferProgress.bytesOfTotalText + ", "
                         + card.receive.transferProgress.speedText
            contentItem: ColumnLayout {
                spacing: Theme.spacingM
                CardHeading {
                    Layout.fillWidth: true
                    text: card.receive.fileName
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 2
                    Accessible.ignored: true
                }
                RowLayout {
                    Layout.fillWidth: true
                    PlainLabel {
                        Layout.fillWidth: true
                        text: card.receive.transferProgress.bytesOfTotalText
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textSecondary
                        horizontalAlignment: Text.AlignLeft
                        Accessible.ignored: true
                    }
                    PlainLabel {
                        text: card.receive.transferProgress.speedText
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.DemiBold
                        color: Theme.cyan
                        Accessible.ignored: true
                    }
                }
            }
        }
        ResultButton {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXs
            outlined: true
            text: I18n.tr("cancel")
            Accessible.description: card.receive.fileName
            iconName: "close"
            color: Theme.red
            onClicked: card.receive.cancelReceive()
        }
    }
}
