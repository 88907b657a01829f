pragma Singleton
import QtQuick
import Varnex.Core

// The look every screen reads by meaning: VXTheme.accentColor,
// VXTheme.surfaceColor, VXTheme.bodyFont ... The application root sets
// isDarkMode from the theme preference (light, dark, or the system's);
// every colour then moves to the other palette over 200 ms.
//
// Imports nothing from Varnex: every file of the module depends on all of
// the module's QML singletons, so a singleton importing its own module
// makes a cycle.
QtObject {
    id: theme

    // true selects the dark palette. Written by the application root only.
    property bool isDarkMode: false

    readonly property int colorAnimationDuration: 200

    // 0 = light, 1 = dark; moves linearly over 200 ms when isDarkMode changes,
    // and every colour below is the mix of its two palette values at this point.
    // (One animation rather than a Behavior per colour: Qt 6.4 crashes when
    // one object carries more than 20 Behaviors.)
    property real darkness: isDarkMode ? 1 : 0
    Behavior on darkness { NumberAnimation { duration: theme.colorAnimationDuration; easing.type: Easing.Linear } }

    // Fonts (the families of VXFonts, which makes sure they are installed)
    readonly property string fontFamily: "Inter"
    readonly property string monoFontFamily: "JetBrains Mono"
    readonly property string iconFontFamily: "Material Icons"
    // The font for an ApplicationWindow (`font: VXTheme.bodyFont`), so that
    // every control below it uses Inter.
    readonly property font bodyFont: Qt.font({ family: fontFamily, pixelSize: 14, weight: Font.Normal })
    readonly property font monoFont: Qt.font({ family: monoFontFamily, pixelSize: 13, weight: Font.Normal })
    readonly property int iconSize: 20

    // Animated colours of the palette in force.
    // Semantic: accent, success, warning, error, the three text levels,
    // border, surfaceOverlay. Surfaces from the bottom up: canvas (window
    // background, content areas), surface (cards, panels, sidebar), raised
    // (items above a surface), elevated (elevated cards), dialog (dialogs,
    // menus), input (text field fill), divider (1-pixel separators), hover
    // and pressed (interactive items), scrim (behind modal dialogs), shadow.
    // Text on filled colours: textOnAccent, textOnError; disabled fill and text.
    // Containers (tinted banners and badges) with their text colours.
    readonly property color accentColor: _palette.accentColor
    readonly property color successColor: _palette.successColor
    readonly property color warningColor: _palette.warningColor
    readonly property color errorColor: _palette.errorColor
    readonly property color textPrimaryColor: _palette.textPrimaryColor
    readonly property color textSecondaryColor: _palette.textSecondaryColor
    readonly property color textTertiaryColor: _palette.textTertiaryColor
    readonly property color borderColor: _palette.borderColor
    readonly property color surfaceOverlayColor: _palette.surfaceOverlayColor
    readonly property color canvasColor: _palette.canvasColor
    readonly property color surfaceColor: _palette.surfaceColor
    readonly property color raisedColor: _palette.raisedColor
    readonly property color elevatedColor: _palette.elevatedColor
    readonly property color dialogColor: _palette.dialogColor
    readonly property color inputColor: _palette.inputColor
    readonly property color dividerColor: _palette.dividerColor
    readonly property color hoverColor: _palette.hoverColor
    readonly property color pressedColor: _palette.pressedColor
    readonly property color scrimColor: _palette.scrimColor
    readonly property color shadowColor: _palette.shadowColor
    readonly property color textOnAccentColor: _palette.textOnAccentColor
    readonly property color textOnErrorColor: _palette.textOnErrorColor
    readonly property color disabledFillColor: _palette.disabledFillColor
    readonly property color disabledTextColor: _palette.disabledTextColor
    readonly property color accentContainerColor: _palette.accentContainerColor
    readonly property color accentContainerTextColor: _palette.accentContainerTextColor
    readonly property color successContainerColor: _palette.successContainerColor
    readonly property color successContainerTextColor: _palette.successContainerTextColor
    readonly property color warningContainerColor: _palette.warningContainerColor
    readonly property color warningContainerTextColor: _palette.warningContainerTextColor
    readonly property color errorContainerColor: _palette.errorContainerColor
    readonly property color errorContainerTextColor: _palette.errorContainerTextColor

    // The palette data and the mixing (C++), at the animated darkness.
    readonly property ThemePalette _palette: ThemePalette { darkness: theme.darkness }

    // `color` with its alpha replaced, e.g. VXTheme.alpha(VXTheme.accentColor, 0.1).
    function alpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

}
