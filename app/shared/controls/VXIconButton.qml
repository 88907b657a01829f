import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// An icon-only button in the roles of VXButton (ghost by default), with a
// tooltip naming its action.
AbstractButton {
    id: control

    property string iconName
    property int iconSize: VXTheme.iconSize
    // VXButton.Primary, Secondary, Ghost or Danger.
    property int variant: VXButton.Ghost
    // Icon colour of the ghost and secondary variants.
    property color iconColor: variant === VXButton.Danger ? VXTheme.errorColor : VXTheme.textSecondaryColor
    // Shown on hover and keyboard focus.
    property string toolTip

    readonly property bool filled: variant === VXButton.Primary
    readonly property color foregroundColor: {
        if (!enabled) return VXTheme.disabledTextColor
        if (filled) return VXTheme.textOnAccentColor
        if (variant === VXButton.Danger) return VXTheme.errorColor
        return hovered || down || checked ? VXTheme.textPrimaryColor : iconColor
    }

    implicitWidth: iconSize + 2 * padding
    implicitHeight: iconSize + 2 * padding
    padding: Math.round(iconSize * 0.4)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: toolTip

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: VXSymbol {
        name: control.iconName
        size: control.iconSize
        color: control.foregroundColor
        scale: control.down ? 0.9 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
    }

    background: Rectangle {
        radius: VXSpacing.borderRadiusSm
        color: {
            if (control.filled)
                return !control.enabled ? VXTheme.disabledFillColor
                     : control.down ? Qt.darker(VXTheme.accentColor, 1.15)
                     : control.hovered ? Qt.lighter(VXTheme.accentColor, 1.08) : VXTheme.accentColor
            if (!control.enabled) return "transparent"
            if (control.variant === VXButton.Danger)
                return control.down ? VXTheme.alpha(VXTheme.errorColor, 0.2)
                     : control.hovered ? VXTheme.alpha(VXTheme.errorColor, 0.12) : VXTheme.alpha(VXTheme.errorColor, 0)
            return control.down ? VXTheme.pressedColor
                 : control.hovered || control.checked ? VXTheme.hoverColor : VXTheme.alpha(VXTheme.hoverColor, 0)
        }
        border.width: control.variant === VXButton.Secondary ? 1 : 0
        border.color: VXTheme.borderColor
        Behavior on color { ColorAnimation { duration: 120 } }

        VXFocusRing { target: control }
    }

    VXToolTip {
        // Not while the button is out of a window (a list row being removed
        // under the pointer): a popup there has nowhere to open.
        visible: control.toolTip.length > 0 && (control.hovered || control.visualFocus) && control.Window.window !== null
        text: control.toolTip
    }

    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
