import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// One file of a received batch: name, size, and Open File (or Install Application for a
// package), with a thin divider above every row but the first.
Item {
    id: row

    // The name as shown; the real path is for actions.
    required property string name
    required property string sizeText
    required property string path
    required property bool isPackage
    property bool divider
    // Where the row stands in the batch, for screen readers.
    property int position
    property int count

    signal activated()

    implicitHeight: Theme.rowHeight

    Rectangle {
        visible: row.divider
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: Theme.hairline
        color: Theme.border
    }
    RowLayout {
        anchors { fill: parent; topMargin: Theme.spacingS; bottomMargin: Theme.spacingS }
        spacing: Theme.spacingM
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXxs
            // The row's button carries them for screen readers.
            PlainLabel {
                Layout.fillWidth: true
                Accessible.ignored: true
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontBody
                font.weight: Font.Medium
                color: Theme.textPrimary
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                Accessible.ignored: true
                text: row.sizeText
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        ResultButton {
            implicitHeight: Theme.controlHeight - Theme.spacingXs
            text: row.isPackage ? I18n.tr("install_application") : I18n.tr("open_file")
            // Each row's button says which file it opens, where it stands and how large it is.
            Accessible.name: I18n.tr(row.isPackage ? "install_named" : "open_named", [["name", row.name]])
            Accessible.description: I18n.tr("position_of_count", [["position", row.position], ["count", row.count]])
                                    + ", " + row.sizeText
            iconName: row.isPackage ? "android" : "open_in_new"
            color: row.isPackage ? Theme.cyan : Theme.green
            onClicked: row.activated()
        }
    }
}
