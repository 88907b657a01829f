import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The navigation column of the main layout: an optional header, scrolling
// sections (this item's children: VXSidebarSection) and an optional footer,
// on the panel surface with a divider on its right. Collapsing narrows it to
// its icons; the width change animates.
Rectangle {
    id: sidebar

    property bool collapsed: false
    property int expandedWidth: 256
    property int collapsedWidth: 64
    property Item header: null
    property Item footer: null
    default property alias sections: sectionColumn.data
    // Marks this item for the sidebar items looking up their sidebar.
    readonly property bool isVXSidebar: true

    implicitWidth: collapsed ? collapsedWidth : expandedWidth
    Behavior on implicitWidth { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    color: VXTheme.surfaceColor
    clip: true

    onHeaderChanged: if (header) { header.parent = headerSlot; header.anchors.left = headerSlot.left; header.anchors.right = headerSlot.right }
    onFooterChanged: if (footer) { footer.parent = footerSlot; footer.anchors.left = footerSlot.left; footer.anchors.right = footerSlot.right }

    Item {
        id: headerSlot
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: divider.left
        height: sidebar.header ? sidebar.header.implicitHeight : 0
    }

    Flickable {
        id: flick
        anchors.top: headerSlot.bottom
        anchors.bottom: footerSlot.top
        anchors.left: parent.left
        anchors.right: divider.left
        contentHeight: sectionColumn.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        Column {
            id: sectionColumn
            x: 8
            y: 8
            width: flick.width - 16
            spacing: 12
        }
    }

    Item {
        id: footerSlot
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: divider.left
        height: sidebar.footer ? sidebar.footer.implicitHeight : 0
    }

    Rectangle {
        id: divider
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 1
        color: VXTheme.dividerColor
    }
}
