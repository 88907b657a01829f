import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One tile of VXFileList in grid mode: the category icon above the name
// (centred, at most two lines). A tap toggles the selection, a double tap
// opens; tiles have no context menu.
Item {
    id: tile

    required property int index
    required property string name
    required property string displayName
    required property string icon
    required property bool isHidden
    required property bool isFolder
    required property bool isSelected

    signal tapped()
    signal doubleTapped()

    Rectangle {
        anchors.fill: parent
        radius: VXSpacing.borderRadiusMd
        color: tile.isSelected ? VXTheme.alpha(VXTheme.accentColor, area.containsMouse ? 0.2 : 0.15)
             : area.containsMouse ? VXTheme.hoverColor : "transparent"
        border.width: tile.isSelected ? 1 : 0
        border.color: VXTheme.alpha(VXTheme.accentColor, 0.5)
    }

    VXSymbol {
        id: iconItem
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.round(parent.height * 0.16)
        name: tile.icon
        size: Math.min(48, Math.round(tile.width * 0.4))
        color: tile.isFolder ? VXTheme.accentColor : VXTheme.textSecondaryColor
        opacity: tile.isHidden ? 0.6 : 1
    }

    Text {
        objectName: "fileName"
        anchors.top: iconItem.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        text: tile.displayName
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WrapAnywhere
        maximumLineCount: 2
        elide: Text.ElideRight
        font: VXTypography.bodySmall
        color: tile.isHidden ? VXTheme.textTertiaryColor : VXTheme.textPrimaryColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.tapped()
        onDoubleClicked: tile.doubleTapped()
    }
}
