import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The kit's tooltip: a small dark label near its parent.
ToolTip {
    id: tip
    delay: 600
    padding: 6
    leftPadding: 8
    rightPadding: 8
    font: VXTypography.labelMedium

    contentItem: Text {
        text: tip.text
        font: tip.font
        color: VXTheme.isDarkMode ? VXTheme.textPrimaryColor : "#FFFFFF"
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: VXSpacing.borderRadiusXs
        color: VXTheme.isDarkMode ? VXTheme.surfaceOverlayColor : "#24292F"
        border.width: VXTheme.isDarkMode ? 1 : 0
        border.color: VXTheme.borderColor
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 80 } }
}
