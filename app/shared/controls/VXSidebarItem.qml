import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One entry of the sidebar: icon, one-line label (cut with an ellipsis,
// hidden while the sidebar is collapsed, then shown as a tooltip), an
// optional trailing element and a selected state (accent icon, primary text,
// accent tint). The background change animates over 150 ms.
AbstractButton {
    id: item

    property string iconName
    property bool selected: false
    property Item trailing: null
    property bool collapsed: _sidebar ? _sidebar.collapsed : false
    property var _sidebar: null

    width: parent ? parent.width : implicitWidth
    implicitHeight: 36
    implicitWidth: 200
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 8
    font: VXTypography.bodyMedium
    Accessible.name: text

    Component.onCompleted: {
        for (let p = parent; p; p = p.parent) {
            if (p.isVXSidebar === true) { _sidebar = p; break }
        }
    }
    onTrailingChanged: if (trailing) { trailing.parent = trailingSlot; trailing.anchors.centerIn = trailingSlot }

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        VXSymbol {
            id: icon
            name: item.iconName
            anchors.verticalCenter: parent.verticalCenter
            x: item.collapsed ? (item.availableWidth - width) / 2 - 2 : 0
            Behavior on x { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            color: !item.enabled ? VXTheme.disabledTextColor
                 : item.selected ? VXTheme.accentColor
                 : item.hovered ? VXTheme.textPrimaryColor : VXTheme.textSecondaryColor
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: trailingSlot.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font.family: item.font.family
            font.pixelSize: item.font.pixelSize
            font.weight: item.selected ? Font.Medium : Font.Normal
            color: !item.enabled ? VXTheme.disabledTextColor
                 : item.selected || item.hovered ? VXTheme.textPrimaryColor : VXTheme.textSecondaryColor
            elide: Text.ElideRight
            maximumLineCount: 1
            visible: !item.collapsed
        }
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: item.trailing && !item.collapsed ? item.trailing.implicitWidth : 0
            height: parent.height
            visible: !item.collapsed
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
        visible: item.collapsed && item.hovered && item.text.length > 0
        text: item.text
        delay: 400
        x: item.width + 6
        y: (item.height - implicitHeight) / 2
    }

    HoverHandler { cursorShape: item.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
