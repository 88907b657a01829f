import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One server in the browser's sidebar: a cloud icon that shows whether it is
// connected, the profile name (with a star for a favourite), the protocol in
// capitals, and, for the connected server being browsed, a toggle for its
// folder tree. A right click or a long press opens its menu: Disconnect
// (only while connected), Edit and Delete.
AbstractButton {
    id: item

    property string name
    property string protocol
    property bool isConnected: false
    property bool isFavorite: false
    property bool selected: false
    // Offer the folder tree toggle, and whether the tree is open.
    property bool hasTree: false
    property bool treeExpanded: false
    property bool collapsed: false

    signal toggleTree()
    signal disconnectRequested()
    signal editRequested()
    signal deleteRequested()

    function openMenu(x, y) { menu.popup(item, x, y) }

    width: parent ? parent.width : implicitWidth
    implicitWidth: 200
    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    leftPadding: 10
    rightPadding: 4
    Accessible.name: name

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        VXSymbol {
            id: cloud
            objectName: "serverConnectionIcon"
            anchors.verticalCenter: parent.verticalCenter
            x: item.collapsed ? (item.availableWidth - width) / 2 : 0
            name: item.isConnected ? "cloud_done" : "cloud_queue"
            color: item.isConnected ? VXTheme.successColor
                 : item.selected ? VXTheme.accentColor : VXTheme.textTertiaryColor
        }
        Column {
            anchors.left: cloud.right
            anchors.leftMargin: 10
            anchors.right: treeToggle.visible ? treeToggle.left : parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            visible: !item.collapsed
            spacing: 0
            Row {
                width: parent.width
                spacing: 4
                Text {
                    objectName: "serverName"
                    width: Math.min(implicitWidth, parent.width - (star.visible ? star.width + 4 : 0))
                    text: item.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: VXTypography.bodyMedium
                    color: item.selected || item.hovered ? VXTheme.textPrimaryColor : VXTheme.textSecondaryColor
                }
                VXSymbol {
                    id: star
                    objectName: "favoriteStar"
                    visible: item.isFavorite
                    name: "star"
                    size: 14
                    color: VXTheme.warningColor
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "serverProtocol"
                text: item.protocol.toUpperCase()
                textFormat: Text.PlainText
                font: VXTypography.labelSmall
                color: VXTheme.textTertiaryColor
            }
        }
        VXIconButton {
            id: treeToggle
            objectName: "serverTreeToggle"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: item.hasTree && !item.collapsed
            iconName: item.treeExpanded ? "expand_more" : "chevron_right"
            iconSize: 16
            padding: 4
            focusPolicy: Qt.NoFocus
            onClicked: item.toggleTree()
        }
    }

    background: Rectangle {
        radius: VXSpacing.borderRadiusSm
        color: item.selected ? VXTheme.alpha(VXTheme.accentColor, item.down ? 0.16 : 0.1)
             : item.down ? VXTheme.pressedColor
             : item.hovered ? VXTheme.hoverColor
             : VXTheme.alpha(VXTheme.hoverColor, 0)
        Behavior on color { ColorAnimation { duration: 150 } }
        VXFocusRing { target: item }
    }

    VXToolTip {
        visible: item.collapsed && item.hovered && item.name.length > 0
        text: item.name
        delay: 400
        x: item.width + 6
        y: (item.height - implicitHeight) / 2
    }

    // Right click and long press open the menu where the pointer is.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: (mouse) => item.openMenu(mouse.x, mouse.y)
    }
    onPressAndHold: openMenu(pressX, pressY)

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    VXMenu {
        id: menu
        objectName: "serverMenu"
        VXMenuItem {
            objectName: "serverDisconnectItem"
            text: qsTrId("sidebar_disconnect")
            iconName: "link_off"
            visible: item.isConnected
            height: visible ? implicitHeight : 0
            onTriggered: item.disconnectRequested()
        }
        VXMenuItem {
            objectName: "serverEditItem"
            text: qsTrId("common_edit")
            iconName: "edit"
            onTriggered: item.editRequested()
        }
        VXMenuItem {
            objectName: "serverDeleteItem"
            text: qsTrId("common_delete")
            iconName: "delete_outline"
            destructive: true
            onTriggered: item.deleteRequested()
        }
    }
}
