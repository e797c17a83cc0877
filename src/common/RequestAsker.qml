import QtQuick
import Skimlane.Common
import QtQuick.Controls

// A screen's request dialog: a new one for each request its question asks about, gone when
// that request is answered or ends, so that nothing of one request's dialog carries over to
// the next.
Item {
    id: asker

    required property RequestQuestion question
    property string dialogName
    property RequestDialog dialog: null
    readonly property bool opened: dialog !== null && dialog.opened

    function dismiss() {
        const gone = dialog
        dialog = null
        if (gone !== null) {
            gone.close()
            // Later: this may run inside one of the dialog's own handlers.
            gone.destroy()
        }
    }

    Connections {
        target: asker.question
        function onAskedNew() {
            asker.dismiss()
            asker.dialog = dialogComponent.createObject(asker, {
                objectName: asker.dialogName,
                question: asker.question,
                parent: asker.Overlay.overlay
            })
            asker.dialog.open()
        }
        function onClosed() { asker.dismiss() }
    }
    Component {
        id: dialogComponent
        RequestDialog {
            // Its question then closes it.
            onAnswered: accept => asker.question.answer(accept)
        }
    }
}
