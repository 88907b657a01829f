import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One row of VXFileList in list mode: the category icon, the name (cut with
// an ellipsis; hidden entries dimmer), the size and the modification text,
// both right-aligned. Highlighted under the pointer and, more strongly,
// while selected. Kept light: it is made for every visible row of folders
// with a hundred thousand entries, so it binds to its roles only.
Item {
    id: row

    required property int index
    required property string name
    required property string displayName
    required property string icon
    required property string sizeText
    required property string modifiedText
    required property bool isHidden
    required property bool isFolder
    required property bool isSelected

    // Widths shared with VXFileListHeader.
    readonly property int sizeWidth: 90
    readonly property int modifiedWidth: 100

    signal tapped()
    signal doubleTapped()
    // A right click at (x, y) in this row's coordinates.
    signal contextMenuRequested(real x, real y)

    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: VXSpacing.borderRadiusSm
        color: row.isSelected ? VXTheme.alpha(VXTheme.accentColor, area.containsMouse ? 0.2 : 0.15)
             : area.containsMouse ? VXTheme.hoverColor : "transparent"
    }

    VXSymbol {
        id: iconItem
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        color: row.isFolder ? VXTheme.accentColor : VXTheme.textSecondaryColor
        opacity: row.isHidden ? 0.6 : 1
    }

    Text {
        objectName: "fileName"
        anchors.left: iconItem.right
        anchors.leftMargin: 12
        anchors.right: sizeLabel.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.displayName
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font: VXTypography.bodyMedium
        color: row.isHidden ? VXTheme.textTertiaryColor : VXTheme.textPrimaryColor
    }

    Text {
        id: sizeLabel
        anchors.right: modifiedLabel.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: row.sizeWidth
        text: row.sizeText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideLeft
        font: VXTypography.bodySmall
        color: VXTheme.textSecondaryColor
    }

    Text {
        id: modifiedLabel
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: row.modifiedWidth
        text: row.modifiedText
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignRight
        elide: Text.ElideRight
        font: VXTypography.bodySmall
        color: VXTheme.textSecondaryColor
    }

    MouseArea {
        id: area
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        hoverEnabled: true
        onClicked: (mouse) => {
            if (mouse.button === Qt.RightButton) row.contextMenuRequested(mouse.x, mouse.y)
            else row.tapped()
        }
        onDoubleClicked: (mouse) => { if (mouse.button === Qt.LeftButton) row.doubleTapped() }
    }
}
