import QtQuick
import Skimlane.Common
import Skimlane.Sheets
import QtQuick.Layouts

// What was sent and received, and the requests that never became a transfer, newest first and
// by batch. Read afresh each time it opens, older pages when asked; nothing here deletes a file.
BottomSheet {
    id: sheet

    signal snackBarRequested(string text, bool error)

    title: I18n.tr("history")
    maxHeightFraction: 0.9
    onAboutToShow: history.load()

    HistoryState {
        id: history
        onSnackBarRequested: (text, error) => sheet.snackBarRequested(text, error)
    }

    TextIconButton {
        objectName: "clearHistoryButton"
        Layout.alignment: Qt.AlignRight
        visible: history.batches.count > 0
        iconName: "delete_sweep"
        text: I18n.tr("clear_history")
        textColor: Theme.textSecondary
        onClicked: history.clearHistory()
    }
    PlainLabel {
        objectName: "historyEmpty"
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingL
        visible: history.batches.count === 0
        text: I18n.tr("history_empty")
        color: Theme.textSecondary
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }
    Repeater {
        model: history.batches
        delegate: HistoryBatchCard {
            objectName: "historyBatch-" + index
            onSendAgainClicked: row => { sheet.close(); history.sendAgain(row) }
            onOpenFolderClicked: row => history.openFolder(row)
            onFileClicked: (row, file) => history.openFile(row, file)
            onRemoveClicked: row => history.removeBatch(row)
        }
    }
    // Older rows a page at a time, when asked: made when shown, so that it has its place on the
    // accessibility bus.
    Loader {
        Layout.alignment: Qt.AlignHCenter
        active: history.hasOlder
        visible: active
        sourceComponent: TextIconButton {
            objectName: "showOlderButton"
            iconName: "expand_more"
            text: I18n.tr("show_older")
            textColor: Theme.cyan
            onClicked: history.loadOlder()
        }
    }
}
