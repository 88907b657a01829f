import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The column titles above VXFileList in list mode: Name (with an up arrow in
// the accent colour), Size and Modified, the last two right-aligned in the
// rows' widths. The cells react to hover only: the rows keep their order.
Rectangle {
    id: header

    property string nameTitle
    property string sizeTitle
    property string modifiedTitle

    implicitHeight: 32
    color: VXTheme.surfaceColor

    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }

    component Cell: Rectangle {
        id: cell
        property alias text: label.text
        property bool accent: false
        property bool alignRight: false
        height: 24
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        radius: VXSpacing.borderRadiusXs
        color: hover.hovered ? VXTheme.hoverColor : "transparent"
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: cell.alignRight ? undefined : parent.left
            anchors.right: cell.alignRight ? parent.right : undefined
            anchors.leftMargin: 4
            anchors.rightMargin: 4
            spacing: 4
            VXText {
                id: label
                textStyle: "labelMedium"
                color: cell.accent ? VXTheme.accentColor : VXTheme.textSecondaryColor
            }
            VXSymbol {
                visible: cell.accent
                name: "arrow_upward"
                size: 14
                color: VXTheme.accentColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        HoverHandler { id: hover }
    }

    // x positions match VXFileListItem: icon at 20, name after it; size 90
    // and modified 100 wide at the right with 12 and 20 pixels of margin.
    Cell {
        objectName: "columnName"
        x: 48
        width: Math.max(0, header.width - 48 - 12 - 90 - 12 - 100 - 20 + 4)
        text: header.nameTitle
        accent: true
    }
    Cell {
        objectName: "columnSize"
        x: header.width - 20 - 100 - 12 - 90 - 4
        width: 90 + 8
        text: header.sizeTitle
        alignRight: true
    }
    Cell {
        objectName: "columnModified"
        x: header.width - 20 - 100 - 4
        width: 100 + 8
        text: header.modifiedTitle
        alignRight: true
    }
}
