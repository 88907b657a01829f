import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A segmented single choice: one button per option, the current one filled.
// Icons are left out when `showIcons` is false (compact windows).
Rectangle {
    id: control

    // [{ text, icon }] in order.
    property var options: []
    property int currentIndex: -1
    property bool showIcons: true
    signal chosen(int index)

    implicitWidth: buttons.implicitWidth + 8
    implicitHeight: 40
    radius: VXSpacing.borderRadiusMd
    color: VXTheme.inputColor
    border.width: 1
    border.color: VXTheme.borderColor

    Row {
        id: buttons
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: control.options
            AbstractButton {
                id: segment
                required property int index
                required property var modelData
                readonly property bool selected: index === control.currentIndex
                objectName: control.objectName + "Option" + index
                height: 32
                implicitWidth: content.implicitWidth + 24
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                checkable: false
                Accessible.name: modelData.text
                Accessible.checked: selected
                onClicked: control.chosen(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSpacePressed: clicked()

                background: Rectangle {
                    radius: VXSpacing.borderRadiusSm
                    color: segment.selected ? VXTheme.accentColor
                         : segment.hovered ? VXTheme.hoverColor : "transparent"
                    VXFocusRing { target: segment; cornerRadius: VXSpacing.borderRadiusSm }
                }
                contentItem: Item {
                    implicitWidth: content.implicitWidth
                    Row {
                        id: content
                        anchors.centerIn: parent
                        spacing: 6
                        VXSymbol {
                            visible: control.showIcons
                            name: segment.modelData.icon
                            size: 16
                            color: segment.selected ? VXTheme.textOnAccentColor : VXTheme.textSecondaryColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        VXText {
                            text: segment.modelData.text
                            textStyle: "labelLarge"
                            color: segment.selected ? VXTheme.textOnAccentColor : VXTheme.textPrimaryColor
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
