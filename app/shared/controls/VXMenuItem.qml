import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// An entry of VXMenu: its text in the theme's colours, highlighted under the
// pointer or keyboard focus.
MenuItem {
    id: item
    implicitHeight: 36
    leftPadding: 12
    rightPadding: 12
    font: VXTypography.bodyMedium
    Accessible.name: text

    contentItem: Text {
        text: item.text
        font: item.font
        color: item.enabled ? VXTheme.textPrimaryColor : VXTheme.disabledTextColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: VXSpacing.borderRadiusXs
        color: item.down ? VXTheme.pressedColor : item.highlighted ? VXTheme.hoverColor : "transparent"
    }
}
