import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// What a list or screen shows when it has nothing to show: a softly floating
// icon, a title, a description and an optional action button.
Item {
    id: root

    property string iconName: "inbox"
    property string title
    property string description
    // Label of the action button; no button when empty.
    property string actionLabel
    property string actionIconName
    // Drives the float (0 = rest, 1 = 8 pixels up and most opaque).
    property real phase

    signal actionTriggered()

    implicitWidth: Math.max(280, column.implicitWidth)
    implicitHeight: column.implicitHeight + 48

    // Up by 8 pixels and from 30 % to 60 % opacity over 3 seconds, ease-in-out,
    // then back, endlessly.
    SequentialAnimation on phase {
        loops: Animation.Infinite
        running: root.visible
        NumberAnimation { from: 0; to: 1; duration: 3000; easing.type: Easing.InOutCubic }
        NumberAnimation { from: 1; to: 0; duration: 3000; easing.type: Easing.InOutCubic }
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.min(380, root.width - 32)
        spacing: 8

        Item {
            width: parent.width
            height: 96
            Rectangle {
                id: halo
                width: 80
                height: 80
                radius: 40
                anchors.horizontalCenter: parent.horizontalCenter
                y: 8 - 8 * root.phase
                color: VXTheme.alpha(VXTheme.textSecondaryColor, 0.08)
                border.width: 1
                border.color: VXTheme.alpha(VXTheme.textSecondaryColor, 0.12)
                VXSymbol {
                    anchors.centerIn: parent
                    name: root.iconName
                    size: 40
                    color: VXTheme.textSecondaryColor
                    opacity: 0.3 + 0.3 * root.phase
                }
            }
        }

        VXText {
            width: parent.width
            text: root.title
            visible: text.length > 0
            textStyle: "headlineSmall"
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        VXText {
            width: parent.width
            text: root.description
            visible: text.length > 0
            textStyle: "bodyMedium"
            color: VXTheme.textSecondaryColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item { width: 1; height: 8; visible: root.actionLabel.length > 0 }
        VXButton {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: root.actionLabel.length > 0
            text: root.actionLabel
            iconName: root.actionIconName
            variant: VXButton.Primary
            onClicked: root.actionTriggered()
        }
    }
}
