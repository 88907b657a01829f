import QtQuick
import Qt5Compat.GraphicalEffects
import Varnex

// The application logo in a rounded square with a soft glow in the accent colour.
Item {
    id: logo
    property bool dark: VXTheme.isDarkMode
    property int size: 96

    implicitWidth: size
    implicitHeight: size

    DropShadow {
        anchors.fill: tile
        source: tile
        horizontalOffset: 0
        verticalOffset: 8
        radius: 24
        samples: 49
        color: VXTheme.alpha(VXTheme.accentColor, 0.3)
    }

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: VXSpacing.borderRadiusXl
        color: "transparent"
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: tile.width
                height: tile.height
                radius: VXSpacing.borderRadiusXl
            }
        }

        Image {
            anchors.fill: parent
            source: Qt.resolvedUrl("images/varnex-logo.svg")
            sourceSize: Qt.size(logo.size * 2, logo.size * 2)
            fillMode: Image.PreserveAspectFit
            smooth: true
        }
    }
}
