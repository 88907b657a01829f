import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Servers

// A server's connection state at a glance: a grey dot (disconnected), a small
// spinner (connecting), a green dot over a pulse (connected) or an error icon.
Item {
    id: indicator

    // 0 disconnected, 1 connecting, 2 connected, 3 error.
    property int connectionState: 0
    // The state in words, for screen readers.
    property string stateText

    readonly property color stateColor: connectionState === 1 ? VXTheme.accentColor
                                      : connectionState === 2 ? VXTheme.successColor
                                      : connectionState === 3 ? VXTheme.errorColor
                                      : VXTheme.textTertiaryColor

    implicitWidth: 20
    implicitHeight: 20
    Accessible.role: Accessible.Indicator
    Accessible.name: stateText

    // Grows from half to full size while it fades out, every 1.5 s.
    Rectangle {
        id: pulse
        visible: indicator.connectionState === 2
        property real phase: 0.5
        anchors.centerIn: parent
        width: 20 * phase
        height: width
        radius: width / 2
        color: indicator.stateColor
        opacity: 1 - phase
        NumberAnimation on phase {
            running: pulse.visible && indicator.visible
            from: 0.5
            to: 1
            duration: 1500
            loops: Animation.Infinite
            easing.type: Easing.OutCubic
        }
    }

    Rectangle {
        objectName: "stateDot"
        visible: indicator.connectionState === 0 || indicator.connectionState === 2
        anchors.centerIn: parent
        width: 10
        height: 10
        radius: 5
        color: indicator.stateColor
    }

    VXSpinner {
        visible: indicator.connectionState === 1
        anchors.centerIn: parent
        size: 10
        strokeWidth: 2
        color: indicator.stateColor
    }

    VXSymbol {
        visible: indicator.connectionState === 3
        anchors.centerIn: parent
        name: "error"
        size: 14
        color: indicator.stateColor
    }
}
