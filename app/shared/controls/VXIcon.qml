import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// An icon centred in a rounded square (radius 6). Sizes (icon/box): small
// 16/24, medium 20/32, large 24/40, extraLarge 32/56. Variants: plain (no
// square), soft (square tinted with the icon colour at 10 %), outlined (the
// same tint with a border), solid (square filled with the icon colour).
Item {
    id: root

    enum Size { Small, Medium, Large, ExtraLarge }
    enum Variant { Plain, Soft, Outlined, Solid }

    property string name
    property int codepoint: 0
    property int size: VXIcon.Medium
    property int variant: VXIcon.Soft
    property color color: VXTheme.accentColor
    // Glyph colour on the solid variant.
    property color solidGlyphColor: VXTheme.isDarkMode ? VXTheme.canvasColor : "#FFFFFF"

    readonly property int iconSize: [16, 20, 24, 32][size]
    readonly property int boxSize: [24, 32, 40, 56][size]

    implicitWidth: boxSize
    implicitHeight: boxSize

    Rectangle {
        anchors.fill: parent
        radius: VXSpacing.borderRadiusSm
        color: root.variant === VXIcon.Solid ? root.color
             : root.variant === VXIcon.Plain ? "transparent"
             : VXTheme.alpha(root.color, 0.1)
        border.width: root.variant === VXIcon.Outlined ? 1 : 0
        border.color: VXTheme.alpha(root.color, 0.35)
    }

    VXSymbol {
        anchors.centerIn: parent
        name: root.name
        codepoint: root.codepoint
        size: root.iconSize
        color: root.variant === VXIcon.Solid ? root.solidGlyphColor : root.color
    }
}
