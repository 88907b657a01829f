import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A thin rounded progress bar (value 0..1 by default). The tone colours the
// fill: accent while running, success, warning or error for the outcomes.
// Indeterminate shows a sliding segment.
ProgressBar {
    id: bar

    enum Tone { Accent, Success, Warning, Error, Neutral }
    property int tone: VXProgressBar.Accent
    property int thickness: 4

    readonly property color fillColor: [VXTheme.accentColor, VXTheme.successColor, VXTheme.warningColor,
                                        VXTheme.errorColor, VXTheme.textTertiaryColor][tone]

    from: 0
    to: 1
    padding: 0
    implicitWidth: 200
    implicitHeight: thickness

    background: Rectangle {
        implicitHeight: bar.thickness
        radius: bar.thickness / 2
        color: VXTheme.surfaceOverlayColor
    }

    contentItem: Item {
        clip: true
        implicitHeight: bar.thickness

        Rectangle {
            visible: !bar.indeterminate
            height: parent.height
            width: Math.max(bar.visualPosition > 0 ? height : 0, parent.width * bar.visualPosition)
            radius: height / 2
            color: bar.fillColor
            Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            Behavior on color { ColorAnimation { duration: 150 } }
        }

        Rectangle {
            id: segment
            visible: bar.indeterminate
            height: parent.height
            width: parent.width * 0.3
            radius: height / 2
            color: bar.fillColor
            XAnimator on x {
                from: -segment.width
                to: segment.parent ? segment.parent.width : 0
                duration: 1200
                loops: Animation.Infinite
                easing.type: Easing.InOutQuad
                running: bar.indeterminate && bar.visible
            }
        }
    }
}
