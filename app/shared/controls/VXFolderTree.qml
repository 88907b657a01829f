import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The folder tree of the browsed server in the sidebar, drawn from a flat
// model of its visible rows (roles displayName, path, depth, hasToggle,
// isLoading, isExpanded, isCurrent). A row is indented 16 pixels per level
// plus 8; its toggle (a spinner while loading, else a chevron) expands, the
// rest of the row opens the folder. The folder being shown is highlighted.
Column {
    id: tree

    property var model: null
    property bool collapsed: false

    signal navigate(string path)
    signal expand(string path)

    visible: !collapsed && rows.count > 0
    width: parent ? parent.width : implicitWidth

    Repeater {
        id: rows
        model: tree.model
        delegate: Rectangle {
            id: node
            objectName: "folderTreeRow"
            required property string displayName
            required property string path
            required property int depth
            required property bool hasToggle
            required property bool isLoading
            required property bool isExpanded
            required property bool isCurrent

            width: tree.width
            height: 28
            radius: VXSpacing.borderRadiusXs
            color: isCurrent ? VXTheme.alpha(VXTheme.accentColor, 0.1)
                 : rowArea.containsMouse ? VXTheme.hoverColor : "transparent"

            MouseArea {
                id: rowArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: tree.navigate(node.path)
            }

            Item {
                id: toggle
                objectName: "folderTreeToggle"
                x: 16 * node.depth + 8
                anchors.verticalCenter: parent.verticalCenter
                width: 20
                height: 20
                visible: node.hasToggle

                VXSpinner {
                    anchors.centerIn: parent
                    visible: node.isLoading
                    size: 12
                }
                VXSymbol {
                    anchors.centerIn: parent
                    visible: !node.isLoading
                    name: node.isExpanded ? "expand_more" : "chevron_right"
                    size: 16
                    color: VXTheme.textTertiaryColor
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: tree.expand(node.path)
                }
            }

            VXSymbol {
                id: folderIcon
                x: toggle.x + 22
                anchors.verticalCenter: parent.verticalCenter
                name: node.isExpanded ? "folder_open" : "folder"
                size: 16
                color: node.isCurrent ? VXTheme.accentColor : VXTheme.textSecondaryColor
            }

            Text {
                anchors.left: folderIcon.right
                anchors.leftMargin: 6
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: node.displayName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: VXTypography.bodySmall
                color: node.isCurrent ? VXTheme.textPrimaryColor : VXTheme.textSecondaryColor
            }
        }
    }
}
