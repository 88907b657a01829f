import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A titled group of sidebar items. The title (and its optional trailing
// element, e.g. an add button) hides while the sidebar is collapsed; a thin
// divider separates the groups then.
Column {
    id: section

    property string title
    property Item trailing: null
    default property alias items: itemColumn.data
    property bool collapsed: _sidebar ? _sidebar.collapsed : false
    property var _sidebar: null

    spacing: 2
    width: parent ? parent.width : implicitWidth

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (p.isVXSidebar === true) { _sidebar = p; break }
        }
    }
    onTrailingChanged: if (trailing) { trailing.parent = trailingSlot; trailing.anchors.verticalCenter = trailingSlot.verticalCenter }

    Item {
        width: parent.width
        height: section.title.length > 0 ? 28 : 0
        visible: height > 0

        VXText {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: trailingSlot.left
            anchors.verticalCenter: parent.verticalCenter
            text: section.title.toUpperCase()
            textStyle: "labelSmall"
            color: VXTheme.textTertiaryColor
            elide: Text.ElideRight
            opacity: section.collapsed ? 0 : 1
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: section.trailing ? section.trailing.width : 0
            height: parent.height
            visible: !section.collapsed
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            height: 1
            color: VXTheme.dividerColor
            opacity: section.collapsed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    Column {
        id: itemColumn
        width: parent.width
        spacing: 2
    }
}
