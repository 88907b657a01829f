import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The kit's modal dialog: a title with an optional icon, the content (this
// item's children) and a row of actions at the bottom right. Escape closes
// it; so does a click outside while `dismissible`.
Dialog {
    id: dialog

    property string iconName
    property color iconColor: VXTheme.accentColor
    // Buttons of the action row, left to right.
    property list<Item> actions
    // A click on the dimmed window closes the dialog.
    property bool dismissible: true
    property int preferredWidth: 440

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(preferredWidth, (parent ? parent.width : preferredWidth) - 32)
    modal: true
    focus: true
    closePolicy: dismissible ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.CloseOnEscape
    padding: 24
    topPadding: 12
    bottomPadding: 8
    font: VXTheme.bodyFont

    T.Overlay.modal: Rectangle {
        color: VXTheme.scrimColor
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: 150; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: 0.98; duration: 100; easing.type: Easing.InCubic }
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            anchors.topMargin: 2
            anchors.bottomMargin: -8
            radius: VXSpacing.borderRadiusLg + 2
            color: VXTheme.alpha(VXTheme.shadowColor, VXTheme.shadowColor.a * 0.6)
        }
        Rectangle {
            anchors.fill: parent
            radius: VXSpacing.borderRadiusLg
            color: VXTheme.dialogColor
            border.width: 1
            border.color: VXTheme.borderColor
        }
    }

    header: Item {
        implicitHeight: titleRow.implicitHeight + 24 + 4
        visible: dialog.title.length > 0 || dialog.iconName.length > 0
        RowLayout {
            id: titleRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 24
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 12
            VXIcon {
                visible: dialog.iconName.length > 0
                name: dialog.iconName
                color: dialog.iconColor
                size: VXIcon.Large
                variant: VXIcon.Soft
                Layout.alignment: Qt.AlignTop
            }
            VXText {
                text: dialog.title
                textStyle: "headlineMedium"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }

    footer: Item {
        implicitHeight: dialog.actions.length > 0 ? actionRow.implicitHeight + 40 : 16
        RowLayout {
            id: actionRow
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 24
            anchors.bottomMargin: 20
            spacing: 8
            children: dialog.actions
        }
    }
}
