import QtQuick
import Skimlane.Common
import Skimlane.Home
import QtQuick.Controls
import QtQuick.Layouts

// One permission of the guide: an "allow" button until granted, then a green mark.
InfoCard {
    id: card

    property bool granted
    property string pendingIcon
    property color pendingAccent
    signal allowClicked()

    iconName: granted ? "check" : pendingIcon
    accent: granted ? Theme.green : pendingAccent
    border.color: granted ? Theme.green : Theme.border

    // Made when they show, so that screen readers learn where they are.
    Loader {
        active: card.granted
        visible: active
        sourceComponent: RowLayout {
            spacing: Theme.spacingXs
            AppIcon { name: "check_circle"; size: Theme.iconInline; color: Theme.green }
            PlainLabel {
                text: I18n.tr("allowed")
                font.family: Theme.headingFont
                font.bold: true
                color: Theme.green
            }
        }
    }
    Loader {
        active: !card.granted
        visible: active
        sourceComponent: FilledButton {
            text: I18n.tr("allow")
            Accessible.description: card.title
            fillColor: card.pendingAccent
            onClicked: card.allowClicked()
        }
    }
}
