import QtQuick
import Skimlane.Common
import QtQuick.Controls
import QtQuick.Layouts

// The one frame of the application's dialogs: the theme's surface over a dimmed window, its
// title (after an icon, when it has one) on the leading side, centred and never larger than the
// window. Its header, content and footer follow right-to-left languages, which Qt's popups do
// not pass on by themselves.
Dialog {
    id: dialog

    property string iconName
    property color iconColor: Theme.cyan
    property int preferredWidth: Theme.dialogWidth
    // The control the keys start on when the dialog opens, so that screen readers tell what
    // opened; none leaves the dialog to place them.
    property Item initialFocusItem

    onOpened: {
        if (initialFocusItem)
            initialFocusItem.forceActiveFocus(Qt.TabFocusReason)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(parent.width - 2 * Theme.spacingXl, preferredWidth)
    padding: Theme.spacingXl
    topPadding: Theme.spacingM
    bottomPadding: 0
    Overlay.modal: Rectangle { color: Theme.scrim }

    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
        border.width: Theme.hairline
        border.color: Theme.raisedBorder
    }
    // Lines under the title, such as the folder a file dialog shows.
    property alias headerDetails: details.data

    header: ColumnLayout {
        LayoutMirroring.enabled: AppContext.rightToLeft
        LayoutMirroring.childrenInherit: true
        spacing: Theme.spacingXs
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacingXl
            Layout.rightMargin: Theme.spacingXl
            Layout.topMargin: Theme.spacingXl
            spacing: Theme.spacingS
            AppIcon {
                visible: dialog.iconName !== ""
                name: dialog.iconName
                color: dialog.iconColor
            }
            PlainLabel {
                Layout.fillWidth: true
                text: dialog.title
                font.family: Theme.headingFont
                font.pixelSize: Theme.fontTitle
                font.weight: Font.DemiBold
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
        ColumnLayout {
            id: details
            Layout.fillWidth: true
            visible: children.length > 0
        }
    }
}
