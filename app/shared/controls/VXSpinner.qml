import QtQuick
import QtQuick.Shapes
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A turning three-quarter ring: the busy state of buttons and screens.
Item {
    id: spinner
    property int size: VXTheme.iconSize
    property color color: VXTheme.accentColor
    property real strokeWidth: 2
    property bool running: visible

    implicitWidth: size
    implicitHeight: size

    Shape {
        id: ring
        anchors.fill: parent
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: spinner.width / 2 - spinner.strokeWidth
                radiusY: spinner.height / 2 - spinner.strokeWidth
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.running
        }
    }
}
