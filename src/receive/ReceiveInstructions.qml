import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Layouts

// "How to receive files:" and the three numbered steps for the sender. The keys stop on the
// card, which screen readers tell by its heading with the steps as its description.
TextStop {
    id: card

    readonly property var steps: ["step_same_wifi", "step_sender_choose", "step_select_device"]

    objectName: "receiveInstructions"
    padding: Theme.cardPadding
    name: I18n.tr("how_receive")
    description: steps.map((step, index) => (index + 1) + ". " + I18n.tr(step)).join(" ")

    background: Card {
        border.width: card.visualFocus ? Theme.focusWidth : Theme.hairline
        border.color: card.visualFocus ? Theme.cyan : Theme.border
    }
    contentItem: ColumnLayout {
        spacing: Theme.spacingM
        CardHeading {
            Layout.fillWidth: true
            text: card.name
            Accessible.ignored: true
        }
        Repeater {
            model: card.steps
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
                        Accessible.ignored: true
                    }
                }
                PlainLabel {
                    Layout.fillWidth: true
                    text: I18n.tr(step.modelData)
                    wrapMode: Text.Wrap
                    font.pixelSize: Theme.fontBody
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignLeft
                    Accessible.ignored: true
                }
            }
        }
    }
}
