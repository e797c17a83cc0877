import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// A pushed page's title bar: the back arrow (pointing the way back in either reading
// direction) and the title.
ToolBar {
    id: bar

    property string title
    signal backClicked()

    // Its back arrow and title belong to the page for screen readers.
    Accessible.ignored: true

    // Where the keys go when the page shows and has no control of its own to take them.
    function focusBack() {
        backButton.forceActiveFocus(Qt.OtherFocusReason)
    }

    background: Rectangle { color: Theme.background }
    implicitHeight: Theme.titleBarHeight

    RowLayout {
        anchors { fill: parent; leftMargin: Theme.spacingS; rightMargin: Theme.spacingL }
        spacing: Theme.spacingXs
        IconButton {
            id: backButton
            objectName: "backButton"
            iconName: AppContext.rightToLeft ? "arrow_forward" : "arrow_back"
            accessibleName: I18n.tr("back")
            onClicked: bar.backClicked()
        }
        PlainLabel {
            Layout.fillWidth: true
            text: bar.title
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontTitle
            font.weight: Font.DemiBold
            color: Theme.textPrimary
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
    }
}
