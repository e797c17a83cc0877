import QtQuick
import Skimlane.Common
import Skimlane.Send
import QtQuick.Controls
import QtQuick.Layouts

// One row of the batch, a file or a folder of files: its icon and tint by mark, name, size (a
// folder's with its file count and how many were sent or failed) and the trailing mark. A focus
// scope, so that the list's current row hands the keyboard on to its remove button.
FocusScope {
    id: row

    // The batch model's roles.
    required property string name
    required property string size
    required property int mark
    required property bool isFolder
    required property int fileCount
    required property int sentCount
    required property int failedCount
    required property bool running
    // Room kept free at the trailing edge (for the list's scroll bar).
    property real trailingGap: 0
    signal removeClicked()

    readonly property color tint: mark === Transfer.Sent ? Theme.green
                                : mark === Transfer.Failed ? Theme.red
                                : mark === Transfer.Sending ? Theme.cyan : Theme.indigo

    readonly property string markText: I18n.tr(mark === Transfer.Sent ? "file_mark_sent"
                                             : mark === Transfer.Failed ? "file_mark_failed"
                                             : mark === Transfer.Sending ? "file_mark_sending"
                                             : "file_mark_waiting")
    // A folder's count and size, then how far its files got when that is not all or nothing.
    readonly property var details: {
        if (!isFolder)
            return [size]
        const parts = [I18n.tr("request_file_count", [["count", fileCount]]), size]
        if (sentCount > 0 && sentCount < fileCount)
            parts.push(I18n.tr("folder_files_sent", [["sent", sentCount], ["count", fileCount]]))
        if (failedCount > 0)
            parts.push(I18n.tr("folder_files_failed", [["count", failedCount]]))
        return parts
    }

    implicitHeight: Theme.mainButtonHeight
    // Where the keyboard is when the list has it, whether or not the row has a button.
    Accessible.role: Accessible.ListItem
    Accessible.name: row.name
    Accessible.description: isFolder ? details.concat([markText]).join(", ") : markText

    Rectangle {
        anchors { fill: parent; rightMargin: row.trailingGap }
        radius: Theme.controlRadius
        color: Qt.alpha(row.tint, 0.08)
        border.width: row.activeFocus ? Theme.focusWidth : Theme.hairline
        border.color: row.activeFocus ? Theme.cyan : Qt.alpha(row.tint, 0.25)
        Behavior on color { ColorAnimation { duration: Theme.durationMedium; easing.type: Easing.OutCubic } }
    }

    RowLayout {
        anchors { fill: parent; leftMargin: Theme.spacingM; rightMargin: row.trailingGap + Theme.spacingXs }
        spacing: Theme.spacingM
        AppIcon {
            name: row.isFolder ? "folder" : "insert_drive_file"
            color: row.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            PlainLabel {
                Layout.fillWidth: true
                text: row.name
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
                horizontalAlignment: Text.AlignLeft
            }
            PlainLabel {
                Layout.fillWidth: true
                text: row.details.join(" · ")
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Theme.fontCaption
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignLeft
            }
        }
        // The trailing mark, made anew for each kind so that screen readers see each one.
        Loader {
            readonly property bool removable: !row.running
                                              && (row.mark === Transfer.Pending || row.mark === Transfer.Sending)
            Layout.preferredWidth: Theme.controlHeight
            Layout.preferredHeight: Theme.controlHeight
            focus: true
            sourceComponent: removable ? removeMark
                           : row.mark === Transfer.Sending ? sendingMark : stateMark
        }
    }

    Component {
        id: removeMark
        IconButton {
            iconName: "close"
            iconSize: Theme.iconSmall
            iconColor: Theme.textSecondary
            accessibleName: I18n.tr("remove")
            Accessible.description: row.name
            // The list is the one Tab stop; its current row gives this button the keys, once it
            // takes none by Tab (a button made while the list has the keys would take them first).
            focusPolicy: Qt.NoFocus
            Component.onCompleted: focus = true
            onClicked: row.removeClicked()
        }
    }
    Component {
        id: sendingMark
        Item {
            Accessible.role: Accessible.Graphic
            Accessible.name: row.name
            Accessible.description: I18n.tr("file_mark_sending")
            BusyIndicator {
                anchors.centerIn: parent
                implicitWidth: Theme.iconMedium
                implicitHeight: Theme.iconMedium
                Accessible.ignored: true
            }
        }
    }
    Component {
        id: stateMark
        Item {
            Accessible.role: Accessible.Graphic
            Accessible.name: row.name
            Accessible.description: row.markText
            AppIcon {
                anchors.centerIn: parent
                size: Theme.iconSmall
                name: row.mark === Transfer.Sent ? "check_circle"
                    : row.mark === Transfer.Failed ? "error" : "schedule"
                color: row.mark === Transfer.Sent ? Theme.green
                     : row.mark === Transfer.Failed ? Theme.red : Theme.textDisabled
            }
        }
    }
}
