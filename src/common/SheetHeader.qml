import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// A sheet's title on the leading side and its close cross on the trailing side.
Item {
    id: header

    property string title
    signal closeClicked()

    function focusClose(reason: int) {
        closeButton.forceActiveFocus(reason)
    }

    LayoutMirroring.enabled: AppContext.rightToLeft
    LayoutMirroring.childrenInherit: true
    implicitHeight: Theme.sheetHeaderHeight

    RowLayout {
        anchors { fill: parent; leftMargin: Theme.cardPadding; rightMargin: Theme.spacingS }
        PlainLabel {
            Layout.fillWidth: true
            text: header.title
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontTitle
            font.bold: true
            color: Theme.textPrimary
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        IconButton {
            id: closeButton
            iconName: "close"
            accessibleName: I18n.tr("close")
            onClicked: header.closeClicked()
        }
    }
}
