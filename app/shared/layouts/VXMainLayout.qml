import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The desktop browser's frame: the sidebar on the left; on the right the
// toolbar on top, the content on the canvas colour, and, while
// showBottomPanel is set, the bottom panel (the transfers panel) in a
// 200-pixel box that slides open and shut over 200 ms. On a display with a
// vertical hinge the sidebar fills the part left of the hinge and the rest
// starts right of it.
Item {
    id: layout

    property Item sidebar: null
    property Item toolbar: null
    property Item content: null
    property Item bottomPanel: null
    property bool showBottomPanel: false
    // The hinge rectangle in window coordinates; width 0 when there is none.
    property rect hinge: Window.window ? Hinge.of(Window.window) : Qt.rect(0, 0, 0, 0)
    readonly property bool hasHinge: hinge.width > 0
    readonly property int bottomPanelHeight: 200

    function _place(item, slot) {
        if (!item) return
        item.parent = slot
        item.anchors.fill = slot
    }
    onSidebarChanged: _place(sidebar, sidebarSlot)
    onToolbarChanged: _place(toolbar, toolbarSlot)
    onContentChanged: _place(content, contentSlot)
    onBottomPanelChanged: {
        if (!bottomPanel) return
        bottomPanel.parent = panelFace
        bottomPanel.anchors.fill = panelFace
        bottomPanel.anchors.topMargin = 1
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: sidebarSlot
            objectName: "sidebarSlot"
            Layout.fillHeight: true
            Layout.preferredWidth: layout.hasHinge ? layout.hinge.x
                                 : layout.sidebar ? layout.sidebar.implicitWidth : 0
            Layout.minimumWidth: Layout.preferredWidth
            Layout.maximumWidth: Layout.preferredWidth
            visible: layout.sidebar !== null
            clip: true
        }

        Item {
            id: hingeGap
            objectName: "hingeGap"
            visible: layout.hasHinge
            Layout.fillHeight: true
            Layout.preferredWidth: layout.hinge.width
            Layout.minimumWidth: Layout.preferredWidth
            Layout.maximumWidth: Layout.preferredWidth
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: toolbarSlot
                objectName: "toolbarSlot"
                Layout.fillWidth: true
                Layout.preferredHeight: layout.toolbar ? layout.toolbar.implicitHeight : 0
                visible: layout.toolbar !== null
            }

            Rectangle {
                id: contentSlot
                objectName: "contentSlot"
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: VXTheme.canvasColor
                clip: true
            }

            // The animated bottom panel.
            Item {
                id: panelBox
                objectName: "bottomPanelBox"
                Layout.fillWidth: true
                property real openHeight: layout.showBottomPanel && layout.bottomPanel ? layout.bottomPanelHeight : 0
                Behavior on openHeight { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
                Layout.preferredHeight: openHeight
                clip: true
                visible: openHeight > 0

                Rectangle {
                    id: panelFace
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: layout.bottomPanelHeight
                    color: VXTheme.surfaceColor

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: parent.top
                        height: 1
                        color: VXTheme.dividerColor
                        z: 1
                    }
                }
            }
        }
    }
}
