import QtQuick
import Skimlane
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
        CardHeading {
            Layout.fillWidth: true
            text: card.receive.fileName
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
        }
        RowLayout {
            Layout.fillWidth: true
            PlainLabel {
                Layout.fillWidth: true
                text: card.receive.transferProgress.bytesOfTotalText
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                text: card.receive.transferProgress.speedText
                font.pixelSize: Theme.fontCaption
                font.weight: Font.DemiBold
                color: Theme.cyan
            }
        }
        ResultButton {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXs
            outlined: true
            text: I18n.tr("cancel")
            iconName: "close"
            color: Theme.red
            onClicked: card.receive.cancelReceive()
        }
    }
}
