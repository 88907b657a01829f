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

    // The two palettes: every colour token by name (meanings below).
    readonly property var dark: ({
        accentColor: "#58A6FF",
        successColor: "#3FB950",
        warningColor: "#D29922",
        errorColor: "#F85149",
        textPrimaryColor: "#F0F6FC",
        textSecondaryColor: "#8B949E",
        textTertiaryColor: "#6E7681",
        borderColor: "#30363D",
        surfaceOverlayColor: "#30363D",

        canvasColor: "#0D1117",
        surfaceColor: "#161B22",
        raisedColor: "#21262D",
        elevatedColor: "#1C2128",
        dialogColor: "#161B22",
        inputColor: "#0D1117",
        dividerColor: "#30363D",
        hoverColor: "#21262D",
        pressedColor: "#292E36",
        scrimColor: "#99010409",
        shadowColor: "#66010409",

        textOnAccentColor: "#0D1117",
        textOnErrorColor: "#FFFFFF",
        disabledFillColor: "#30363D",
        disabledTextColor: "#6E7681",

        accentContainerColor: "#1A58A6FF",
        accentContainerTextColor: "#79C0FF",
        successContainerColor: "#1A3FB950",
        successContainerTextColor: "#56D364",
        warningContainerColor: "#1AD29922",
        warningContainerTextColor: "#E3B341",
        errorContainerColor: "#1AF85149",
        errorContainerTextColor: "#FFA198"
    })

    readonly property var light: ({
        accentColor: "#0969DA",
        successColor: "#1A7F37",
        warningColor: "#9A6700",
        errorColor: "#CF222E",
        textPrimaryColor: "#24292F",
        textSecondaryColor: "#57606A",
        textTertiaryColor: "#6E7781",
        borderColor: "#D0D7DE",
        surfaceOverlayColor: "#EAEEF2",

        canvasColor: "#FFFFFF",
        surfaceColor: "#F6F8FA",
        raisedColor: "#EFF2F5",
        elevatedColor: "#FFFFFF",
        dialogColor: "#FFFFFF",
        inputColor: "#FFFFFF",
        dividerColor: "#D8DEE4",
        hoverColor: "#EAEEF2",
        pressedColor: "#E1E6EB",
        scrimColor: "#661F2328",
        shadowColor: "#2E1F2328",

        textOnAccentColor: "#FFFFFF",
        textOnErrorColor: "#FFFFFF",
        disabledFillColor: "#EAEEF2",
        disabledTextColor: "#8C959F",

        accentContainerColor: "#DDF4FF",
        accentContainerTextColor: "#0550AE",
        successContainerColor: "#DAFBE1",
        successContainerTextColor: "#116329",
        warningContainerColor: "#FFF8C5",
        warningContainerTextColor: "#7D4E00",
        errorContainerColor: "#FFEBE9",
        errorContainerTextColor: "#A40E26"
    })

    // The palette in force (not animated; use the colours below).
    readonly property var current: isDarkMode ? dark : light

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
    readonly property color accentColor: _mix(_light.accentColor, _dark.accentColor, darkness)
    readonly property color successColor: _mix(_light.successColor, _dark.successColor, darkness)
    readonly property color warningColor: _mix(_light.warningColor, _dark.warningColor, darkness)
    readonly property color errorColor: _mix(_light.errorColor, _dark.errorColor, darkness)
    readonly property color textPrimaryColor: _mix(_light.textPrimaryColor, _dark.textPrimaryColor, darkness)
    readonly property color textSecondaryColor: _mix(_light.textSecondaryColor, _dark.textSecondaryColor, darkness)
    readonly property color textTertiaryColor: _mix(_light.textTertiaryColor, _dark.textTertiaryColor, darkness)
    readonly property color borderColor: _mix(_light.borderColor, _dark.borderColor, darkness)
    readonly property color surfaceOverlayColor: _mix(_light.surfaceOverlayColor, _dark.surfaceOverlayColor, darkness)
    readonly property color canvasColor: _mix(_light.canvasColor, _dark.canvasColor, darkness)
    readonly property color surfaceColor: _mix(_light.surfaceColor, _dark.surfaceColor, darkness)
    readonly property color raisedColor: _mix(_light.raisedColor, _dark.raisedColor, darkness)
    readonly property color elevatedColor: _mix(_light.elevatedColor, _dark.elevatedColor, darkness)
    readonly property color dialogColor: _mix(_light.dialogColor, _dark.dialogColor, darkness)
    readonly property color inputColor: _mix(_light.inputColor, _dark.inputColor, darkness)
    readonly property color dividerColor: _mix(_light.dividerColor, _dark.dividerColor, darkness)
    readonly property color hoverColor: _mix(_light.hoverColor, _dark.hoverColor, darkness)
    readonly property color pressedColor: _mix(_light.pressedColor, _dark.pressedColor, darkness)
    readonly property color scrimColor: _mix(_light.scrimColor, _dark.scrimColor, darkness)
    readonly property color shadowColor: _mix(_light.shadowColor, _dark.shadowColor, darkness)
    readonly property color textOnAccentColor: _mix(_light.textOnAccentColor, _dark.textOnAccentColor, darkness)
    readonly property color textOnErrorColor: _mix(_light.textOnErrorColor, _dark.textOnErrorColor, darkness)
    readonly property color disabledFillColor: _mix(_light.disabledFillColor, _dark.disabledFillColor, darkness)
    readonly property color disabledTextColor: _mix(_light.disabledTextColor, _dark.disabledTextColor, darkness)
    readonly property color accentContainerColor: _mix(_light.accentContainerColor, _dark.accentContainerColor, darkness)
    readonly property color accentContainerTextColor: _mix(_light.accentContainerTextColor, _dark.accentContainerTextColor, darkness)
    readonly property color successContainerColor: _mix(_light.successContainerColor, _dark.successContainerColor, darkness)
    readonly property color successContainerTextColor: _mix(_light.successContainerTextColor, _dark.successContainerTextColor, darkness)
    readonly property color warningContainerColor: _mix(_light.warningContainerColor, _dark.warningContainerColor, darkness)
    readonly property color warningContainerTextColor: _mix(_light.warningContainerTextColor, _dark.warningContainerTextColor, darkness)
    readonly property color errorContainerColor: _mix(_light.errorContainerColor, _dark.errorContainerColor, darkness)
    readonly property color errorContainerTextColor: _mix(_light.errorContainerTextColor, _dark.errorContainerTextColor, darkness)

    readonly property var _light: _parsePalette(light)
    readonly property var _dark: _parsePalette(dark)

    function _parsePalette(palette) {
        const parsed = {}
        for (const name in palette) {
            const hex = palette[name].substring(1)
            const argb = hex.length === 8 ? hex : "FF" + hex
            parsed[name] = [1, 3, 5, 7].map(i => parseInt(argb.substring(i - 1, i + 1), 16) / 255)
        }
        return parsed
    }
    function _mix(from, to, t) {
        return Qt.rgba(from[1] + (to[1] - from[1]) * t, from[2] + (to[2] - from[2]) * t,
                       from[3] + (to[3] - from[3]) * t, from[0] + (to[0] - from[0]) * t)
    }

    // `color` with its alpha replaced, e.g. VXTheme.alpha(VXTheme.accentColor, 0.1).
    function alpha(color, opacity) {
        return Qt.rgba(color.r, color.g, color.b, opacity)
    }

}
