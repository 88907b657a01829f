pragma Singleton
import QtQuick

// The type scale. Each style is a font (`font: VXTypography.bodyMedium`) and
// a line height as a multiple of the size (`VXTypography.lineHeights.bodyMedium`);
// VXText applies both. Mono styles use JetBrains Mono, all others Inter.
// Imports nothing from Varnex (see VXTheme).
QtObject {
    readonly property font displayLarge: Qt.font({ family: "Inter", pixelSize: 32, weight: 700, letterSpacing: -0.5 })
    readonly property font displayMedium: Qt.font({ family: "Inter", pixelSize: 28, weight: 700, letterSpacing: -0.4 })
    readonly property font displaySmall: Qt.font({ family: "Inter", pixelSize: 24, weight: 600, letterSpacing: -0.3 })
    readonly property font headlineLarge: Qt.font({ family: "Inter", pixelSize: 20, weight: 600, letterSpacing: -0.2 })
    readonly property font headlineMedium: Qt.font({ family: "Inter", pixelSize: 18, weight: 600, letterSpacing: -0.1 })
    readonly property font headlineSmall: Qt.font({ family: "Inter", pixelSize: 16, weight: 600, letterSpacing: 0 })
    readonly property font titleLarge: Qt.font({ family: "Inter", pixelSize: 16, weight: 500, letterSpacing: 0 })
    readonly property font titleMedium: Qt.font({ family: "Inter", pixelSize: 14, weight: 500, letterSpacing: 0 })
    readonly property font titleSmall: Qt.font({ family: "Inter", pixelSize: 13, weight: 500, letterSpacing: 0 })
    readonly property font bodyLarge: Qt.font({ family: "Inter", pixelSize: 16, weight: 400, letterSpacing: 0 })
    readonly property font bodyMedium: Qt.font({ family: "Inter", pixelSize: 14, weight: 400, letterSpacing: 0 })
    readonly property font bodySmall: Qt.font({ family: "Inter", pixelSize: 13, weight: 400, letterSpacing: 0 })
    readonly property font labelLarge: Qt.font({ family: "Inter", pixelSize: 14, weight: 500, letterSpacing: 0.1 })
    readonly property font labelMedium: Qt.font({ family: "Inter", pixelSize: 12, weight: 500, letterSpacing: 0.1 })
    readonly property font labelSmall: Qt.font({ family: "Inter", pixelSize: 11, weight: 500, letterSpacing: 0.2 })
    readonly property font monoMedium: Qt.font({ family: "JetBrains Mono", pixelSize: 13, weight: 400, letterSpacing: 0 })
    readonly property font monoSmall: Qt.font({ family: "JetBrains Mono", pixelSize: 12, weight: 400, letterSpacing: 0 })

    readonly property var lineHeights: ({
        displayLarge: 1.25,
        displayMedium: 1.28,
        displaySmall: 1.33,
        headlineLarge: 1.4,
        headlineMedium: 1.44,
        headlineSmall: 1.5,
        titleLarge: 1.5,
        titleMedium: 1.43,
        titleSmall: 1.38,
        bodyLarge: 1.5,
        bodyMedium: 1.43,
        bodySmall: 1.38,
        labelLarge: 1.43,
        labelMedium: 1.33,
        labelSmall: 1.45,
        monoMedium: 1.54,
        monoSmall: 1.5
    })
}
