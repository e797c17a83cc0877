import QtQuick
import Skimlane.Common
import QtQuick.Controls

// Text that is no control but that keyboard and screen reader users must reach (a status, an
// address, instructions): a stop of the Tab key that readers read by its name and description,
// ringed while the keys are on it. The visible text is its content item, which readers skip.
Control {
    id: stop

    property string name
    property string description

    focusPolicy: Qt.TabFocus
    padding: 0
    // A label for screen readers, or a described group when it has more to say: readers speak
    // no label's description (qml_accessibility.h puts the role on the bus).
    readonly property int accessibleRole: description === "" ? Accessible.StaticText
                                                             : Accessible.Grouping
    Accessible.name: name
    Accessible.description: description

    background: Item {
        Rectangle {
            anchors { fill: parent; margins: -Theme.spacingXs }
            radius: Theme.spacingS
            color: "transparent"
            visible: stop.visualFocus
            border.width: Theme.focusWidth
            border.color: Theme.cyan
        }
    }
}
