import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Layouts

// "How to receive files:" and the three numbered steps for the sender.
Card {
    implicitHeight: steps.implicitHeight + 2 * Theme.cardPadding

    ColumnLayout {
        id: steps
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.cardPadding }
        spacing: Theme.spacingM
        CardHeading {
            Layout.fillWidth: true
            text: I18n.tr("how_receive")
        }
        Repeater {
            model: ["step_same_wifi", "step_sender_choose", "step_select_device"]
            delegate: RowLayout {
                id: step
                required property int index
                required property string modelData
                Layout.fillWidth: true
                spacing: Theme.spacingM
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: Theme.iconMedium
                    implicitHeight: Theme.iconMedium
                    radius: width / 2
                    color: Theme.cyan
                    PlainLabel {
                        anchors.centerIn: parent
                        text: step.index + 1
                        font.pixelSize: Theme.fontCaption
                        font.weight: Font.Bold
                        color: Theme.background
                    }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr(step.modelData)
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontBody
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
            }
        }
    }
}
