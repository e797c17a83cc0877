import QtQuick
import Skimlane
import QtQuick.Controls
import QtQuick.Shapes

// A ring 140 units across filled clockwise to progress, with the rounded percentage inside.
Item {
    id: ring

    property real progress

    implicitWidth: 140
    implicitHeight: 140

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.alpha(Theme.cyan, 0.15)
            strokeWidth: 10
            fillColor: "transparent"
            PathAngleArc { centerX: 70; centerY: 70; radiusX: 65; radiusY: 65; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: Theme.cyan
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 70; centerY: 70; radiusX: 65; radiusY: 65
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
