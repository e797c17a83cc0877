import QtQuick
import Skimlane.Common
import Skimlane.Receive

// One radar circle growing from the centre and fading out every 2 seconds. Scale and opacity
// are animated on the render thread, so a busy event loop does not make it stutter.
Rectangle {
    id: ring

    property real diameter
    property real lineWidth
    property bool running

    anchors.centerIn: parent
    width: diameter
    height: diameter
    radius: diameter / 2
    color: "transparent"
    border.color: Theme.cyan
    border.width: lineWidth
    visible: running
    scale: 0
    opacity: 1

    ParallelAnimation {
        running: ring.running
        loops: Animation.Infinite
        ScaleAnimator { target: ring; from: 0; to: 1; duration: 2000 }
        OpacityAnimator { target: ring; from: 1; to: 0; duration: 2000 }
    }
}
