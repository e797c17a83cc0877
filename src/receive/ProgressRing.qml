import QtQuick
import Skimlane.Common
import Skimlane.Receive
import QtQuick.Controls
import QtQuick.Shapes

// A ring filled clockwise to the value, with the rounded percentage inside. Screen readers meet
// it as a progress bar with that value (its name says what arrives) and the keys stop on it.
ProgressBar {
    id: ring

    // The stroke's middle, so that the stroke stays inside the item.
    readonly property real arcRadius: Math.max(0, (Math.min(width, height) - Theme.ringStroke) / 2)

    from: 0
    to: 1
    padding: 0
    focusPolicy: Qt.TabFocus
    implicitWidth: Theme.ringSize
    implicitHeight: Theme.ringSize

    // The keyboard's ring, just outside the progress ring.
    background: Item {
        Rectangle {
            anchors { fill: parent; margins: -Theme.spacingS }
            radius: width / 2
            color: "transparent"
            visible: ring.visualFocus
            border.width: Theme.focusWidth
            border.color: Theme.cyan
        }
    }
    contentItem: Item {
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Qt.alpha(Theme.cyan, 0.15)
                strokeWidth: Theme.ringStroke
                fillColor: "transparent"
                PathAngleArc {
                    centerX: ring.width / 2; centerY: ring.height / 2
                    radiusX: ring.arcRadius; radiusY: ring.arcRadius
                    startAngle: 0; sweepAngle: 360
                }
            }
            ShapePath {
                strokeColor: Theme.cyan
                strokeWidth: Theme.ringStroke
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: ring.width / 2; centerY: ring.height / 2
                    radiusX: ring.arcRadius; radiusY: ring.arcRadius
                    startAngle: -90
                    sweepAngle: 360 * ring.position
                }
            }
        }
        // The bar's value, which readers hear from the bar itself.
        PlainLabel {
            anchors.centerIn: parent
            text: Math.round(ring.position * 100) + "%"
            font.family: Theme.headingFont
            font.pixelSize: Theme.fontHero
            font.weight: Font.Bold
            color: Theme.textPrimary
        }
    }
}
