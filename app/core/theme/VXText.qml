import QtQuick
import Varnex.Base
import Varnex.L10n

// Text in one style of the type scale, in the primary text colour unless told.
Text {
    // Name of a VXTypography style: "bodyMedium", "titleSmall", "monoSmall" ...
    property string textStyle: "bodyMedium"

    font: VXTypography[textStyle]
    lineHeightMode: Text.FixedHeight
    lineHeight: Math.round(font.pixelSize * (VXTypography.lineHeights[textStyle] || 1.4))
    verticalAlignment: Text.AlignVCenter
    color: VXTheme.textPrimaryColor
    textFormat: Text.PlainText
}
