import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Servers

// One option of the editor's protocol and authentication choices: an icon,
// a label and an optional description on a card that shows when it is chosen.
VXCard {
    id: choice

    property string iconName
    property string label
    property string description
    property color tint: VXTheme.accentColor

    variant: VXCard.Interactive
    radius: VXSpacing.borderRadiusMd
    padding: 12
    Accessible.role: Accessible.RadioButton
    Accessible.name: description.length > 0 ? label + ", " + description : label
    Accessible.checkable: true
    Accessible.checked: selected

    contentItem: ColumnLayout {
        spacing: 4
        VXSymbol {
            name: choice.iconName
            color: choice.selected ? choice.tint : VXTheme.textSecondaryColor
            Layout.alignment: Qt.AlignHCenter
        }
        VXText {
            text: choice.label
            textStyle: "titleSmall"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        VXText {
            visible: choice.description.length > 0
            text: choice.description
            textStyle: "bodySmall"
            color: VXTheme.textSecondaryColor
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
}
