import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Settings

// "−", the value in a box 50 wide, "+": the steps and their enabled states
// come from the row's NumberSetting.
Row {
    id: selector

    property NumberSetting setting: null

    spacing: 6

    StepButton {
        objectName: selector.objectName + "Minus"
        direction: StepButton.Decrement
        enabled: !!selector.setting && selector.setting.canDecrease
        onClicked: selector.setting.decrease()
    }
    Rectangle {
        width: 50
        height: 32
        radius: VXSpacing.borderRadiusSm
        color: VXTheme.inputColor
        border.width: 1
        border.color: VXTheme.borderColor
        VXText {
            objectName: selector.objectName + "Value"
            anchors.centerIn: parent
            text: selector.setting ? selector.setting.value : ""
            textStyle: "titleSmall"
        }
    }
    StepButton {
        objectName: selector.objectName + "Plus"
        direction: StepButton.Increment
        enabled: !!selector.setting && selector.setting.canIncrease
        onClicked: selector.setting.increase()
    }
}
