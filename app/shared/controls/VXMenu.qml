import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The kit's pop-up menu: a raised panel in the theme's colours. Its entries
// are VXMenuItem.
Menu {
    id: menu
    padding: 4
    font: VXTypography.bodyMedium

    background: Rectangle {
        implicitWidth: 200
        radius: VXSpacing.borderRadiusSm
        color: VXTheme.elevatedColor
        border.width: 1
        border.color: VXTheme.borderColor
    }
    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 100 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 80 } }
}
