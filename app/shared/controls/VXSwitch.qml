import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// An on/off switch with an optional label on its left.
Switch {
    id: control

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    spacing: 12
    font: VXTypography.bodyMedium

    indicator: Rectangle {
        implicitWidth: 36
        implicitHeight: 20
        x: control.text.length > 0 ? control.width - width - control.rightPadding : control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: height / 2
        color: !control.enabled ? VXTheme.disabledFillColor
             : control.checked ? VXTheme.accentColor : VXTheme.surfaceOverlayColor
        border.width: control.checked ? 0 : 1
        border.color: control.hovered ? VXTheme.textTertiaryColor : VXTheme.borderColor
        Behavior on color { ColorAnimation { duration: 150 } }

        Rectangle {
            width: 14
            height: 14
            radius: 7
            y: 3
            x: control.checked ? parent.width - width - 3 : 3
            color: control.checked ? VXTheme.textOnAccentColor : (control.enabled ? VXTheme.textSecondaryColor : VXTheme.disabledTextColor)
            Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
        VXFocusRing { target: control; cornerRadius: 10 }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? VXTheme.textPrimaryColor : VXTheme.disabledTextColor
        verticalAlignment: Text.AlignVCenter
        rightPadding: control.text.length > 0 ? control.indicator.width + control.spacing : 0
        elide: Text.ElideRight
    }
}
