import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Shapes

// A ring filled clockwise to progress, with the rounded percentage inside.
Item {
    id: ring

    property real progress

    // The stroke's middle, so that the stroke stays inside the item.
    readonly property real arcRadius: Math.max(0, (Math.min(width, height) - Theme.ringStroke) / 2)

    implicitWidth: Theme.ringSize
    implicitHeight: Theme.ringSize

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
                sweepAngle: 360 * Math.max(0, Math.min(1, ring.progress))
            }
        }
    }
    PlainLabel {
        anchors.centerIn: parent
        text: Math.round(ring.progress * 100) + "%"
        font.family: Theme.headingFont
        font.pixelSize: Theme.fontHero
        font.weight: Font.Bold
        color: Theme.textPrimary
    }
}
