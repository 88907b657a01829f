import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The keyboard-focus outline drawn 2 pixels outside its parent.
Rectangle {
    // The control whose keyboard focus shows the ring.
    property Item target: parent
    property real cornerRadius: VXSpacing.borderRadiusSm

    anchors.fill: parent
    anchors.margins: -3
    radius: cornerRadius + 3
    color: "transparent"
    border.width: 2
    border.color: VXTheme.accentColor
    visible: target && (target.visualFocus === true || (target.visualFocus === undefined && target.activeFocus))
    z: 10
}
