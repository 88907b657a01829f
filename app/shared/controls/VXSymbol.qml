import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One Material icon drawn from the icon font, by name ("folder", "delete")
// or by code point (0xe2c7). 20 pixels unless told.
Text {
    // Icon name as in the Material icon set (drawn through the font's ligatures).
    property string name
    // Code point; wins over `name` when set.
    property int codepoint: 0
    property int size: VXTheme.iconSize

    text: codepoint > 0 ? String.fromCodePoint(codepoint) : name
    // Through VXFonts, so the packaged fonts are installed before the first icon.
    font.family: VXFonts.iconFamily
    font.pixelSize: size
    font.weight: Font.Normal
    font.letterSpacing: 0
    color: VXTheme.textSecondaryColor
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
