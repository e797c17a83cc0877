import QtQuick
import Skimlane.Common
import QtQuick.Layouts

// A dialog's buttons in a row at its trailing end, the leading action last.
Item {
    default property alias buttons: row.data

    LayoutMirroring.enabled: AppContext.rightToLeft
    LayoutMirroring.childrenInherit: true
    implicitWidth: row.implicitWidth + 2 * Theme.spacingL
    implicitHeight: Theme.controlHeight + 2 * Theme.spacingL

    RowLayout {
        id: row
        anchors { right: parent.right; rightMargin: Theme.spacingL; verticalCenter: parent.verticalCenter }
        spacing: Theme.spacingS
    }
}
