import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One row of the compact browser: the category icon (or, in multi-selection,
// a check box) in a 48-pixel leading area, the name on one line, and for a
// file a second line with its size and modification text; a "More actions"
// button outside multi-selection. Bound to its roles only, like the wide
// view's rows, so long folders stay cheap.
Item {
    id: row

    required property int index
    required property string name
    required property string displayName
    required property string icon
    required property string detailText
    required property bool isHidden
    required property bool isFolder
    required property bool isSelected
    property bool multiSelect: false

    signal tapped()
    signal longPressed()
    signal moreClicked()

    implicitHeight: detailText.length > 0 ? 64 : 56

    Rectangle {
        anchors.fill: parent
        color: row.isSelected ? VXTheme.alpha(VXTheme.accentColor, 0.15)
             : area.pressed ? VXTheme.pressedColor
             : area.containsMouse ? VXTheme.hoverColor : "transparent"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.tapped()
        onPressAndHold: row.longPressed()
    }

    Item {
        id: leading
        x: 8
        width: 48
        height: parent.height

        VXSymbol {
            anchors.centerIn: parent
            name: row.icon
            size: 24
            color: row.isFolder ? VXTheme.accentColor : VXTheme.textSecondaryColor
            opacity: row.multiSelect ? 0 : row.isHidden ? 0.4 : 1
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
        VXSymbol {
            objectName: "rowCheck"
            anchors.centerIn: parent
            name: row.isSelected ? "check_box" : "check_box_outline_blank"
            size: 24
            color: row.isSelected ? VXTheme.accentColor : VXTheme.textSecondaryColor
            opacity: row.multiSelect ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }
    }

    Column {
        anchors.left: leading.right
        anchors.leftMargin: 8
        anchors.right: moreButton.visible ? moreButton.left : parent.right
        anchors.rightMargin: moreButton.visible ? 4 : 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "compactRowName"
            width: parent.width
            text: row.displayName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: VXTypography.bodyLarge
            color: row.isHidden ? VXTheme.textTertiaryColor : VXTheme.textPrimaryColor
        }
        Text {
            objectName: "compactRowDetail"
            width: parent.width
            visible: row.detailText.length > 0
            text: row.detailText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font: VXTypography.bodySmall
            color: VXTheme.textSecondaryColor
        }
    }

    VXIconButton {
        id: moreButton
        objectName: "rowMoreButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.multiSelect
        iconName: "more_vert"
        toolTip: qsTrId("browser_moreActions")
        focusPolicy: Qt.NoFocus
        onClicked: row.moreClicked()
    }
}
