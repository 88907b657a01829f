import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// An entry of VXMenu: an optional icon, its text in the theme's colours and
// an optional key hint at the right, highlighted under the pointer or
// keyboard focus. A destructive entry is drawn in the error colour. A hidden
// entry takes no room.
MenuItem {
    id: item

    // Material icon name before the text; none when empty.
    property string iconName
    // A key hint at the right, e.g. the shortcut of the same action.
    property string hint
    property bool destructive: false

    implicitHeight: 36
    height: visible ? implicitHeight : 0
    leftPadding: 12
    rightPadding: 12
    font: VXTypography.bodyMedium
    Accessible.name: text

    contentItem: Item {
        implicitWidth: (icon.visible ? icon.width + 10 : 0) + label.implicitWidth
                       + (hintLabel.visible ? hintLabel.implicitWidth + 24 : 0)
        implicitHeight: label.implicitHeight

        VXSymbol {
            id: icon
            visible: item.iconName.length > 0
            name: item.iconName
            size: 18
            anchors.verticalCenter: parent.verticalCenter
            color: !item.enabled ? VXTheme.disabledTextColor
                 : item.destructive ? VXTheme.errorColor : VXTheme.textSecondaryColor
        }
        Text {
            id: label
            anchors.left: icon.visible ? icon.right : parent.left
            anchors.leftMargin: icon.visible ? 10 : 0
            anchors.right: hintLabel.visible ? hintLabel.left : parent.right
            anchors.rightMargin: hintLabel.visible ? 24 : 0
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            font: item.font
            color: !item.enabled ? VXTheme.disabledTextColor
                 : item.destructive ? VXTheme.errorColor : VXTheme.textPrimaryColor
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        Text {
            id: hintLabel
            objectName: "menuItemHint"
            visible: item.hint.length > 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.hint
            font: VXTypography.labelMedium
            color: VXTheme.textTertiaryColor
        }
    }
    background: Rectangle {
        radius: VXSpacing.borderRadiusXs
        color: item.down ? VXTheme.pressedColor
             : item.highlighted ? (item.destructive ? VXTheme.alpha(VXTheme.errorColor, 0.12) : VXTheme.hoverColor)
             : "transparent"
    }
}
