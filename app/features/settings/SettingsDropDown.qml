import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A drop-down selector: shows the current value's label; the menu lists every
// label and chosen(index) passes the picked entry on.
AbstractButton {
    id: control

    property var labels: []
    property int currentIndex: -1
    // What the box shows (the current entry's label, or the stored value itself).
    property string currentText: currentIndex >= 0 && currentIndex < labels.length ? labels[currentIndex] : ""
    signal chosen(int index)

    implicitWidth: Math.max(160, label.implicitWidth + 48)
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: currentText

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    onClicked: menu.open()

    background: Rectangle {
        radius: VXSpacing.borderRadiusSm
        color: control.hovered ? VXTheme.hoverColor : VXTheme.inputColor
        border.width: 1
        border.color: control.activeFocus ? VXTheme.accentColor : VXTheme.borderColor
    }

    contentItem: Item {
        VXText {
            id: label
            objectName: control.objectName + "Text"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.right: arrow.left
            anchors.verticalCenter: parent.verticalCenter
            text: control.currentText
            textStyle: "bodyMedium"
            elide: Text.ElideRight
        }
        VXSymbol {
            id: arrow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            name: "arrow_drop_down"
        }
    }

    VXMenu {
        id: menu
        objectName: control.objectName + "Menu"
        y: control.height + 4
        width: Math.max(control.width, implicitWidth)

        Repeater {
            model: control.labels
            VXMenuItem {
                required property int index
                required property string modelData
                objectName: control.objectName + "Item" + index
                text: modelData
                iconName: index === control.currentIndex ? "check" : ""
                onTriggered: control.chosen(index)
            }
        }
    }
}
