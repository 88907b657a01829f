import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The minus and plus buttons of a number stepper ("Maximum concurrent
// transfers"). Holding it down repeats the step.
AbstractButton {
    id: control

    enum Direction { Decrement, Increment }
    property int direction: StepButton.Increment

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    autoRepeat: true
    autoRepeatDelay: 400
    autoRepeatInterval: 90
    Accessible.name: direction === StepButton.Increment ? "+" : "-"

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: VXSymbol {
        name: control.direction === StepButton.Increment ? "add" : "remove"
        size: 18
        color: !control.enabled ? VXTheme.disabledTextColor
             : control.hovered || control.down ? VXTheme.accentColor : VXTheme.textPrimaryColor
        scale: control.down ? 0.85 : 1
        Behavior on scale { NumberAnimation { duration: 90 } }
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    background: Rectangle {
        radius: VXSpacing.borderRadiusSm
        color: !control.enabled ? "transparent"
             : control.down ? VXTheme.alpha(VXTheme.accentColor, 0.16)
             : control.hovered ? VXTheme.alpha(VXTheme.accentColor, 0.08) : VXTheme.inputColor
        border.width: 1
        border.color: !control.enabled ? VXTheme.dividerColor
                    : control.hovered || control.down ? VXTheme.alpha(VXTheme.accentColor, 0.6) : VXTheme.borderColor
        Behavior on color { ColorAnimation { duration: 120 } }
        VXFocusRing { target: control }
    }

    HoverHandler { cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
