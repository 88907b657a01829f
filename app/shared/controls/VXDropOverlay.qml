import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Shown while files are dragged over a window: a dimmed layer with a card
// saying what a drop will do. It takes no pointer input.
Rectangle {
    id: overlay

    property string title
    property string message

    color: VXTheme.alpha(VXTheme.canvasColor, 0.8)
    enabled: false

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        height: column.implicitHeight + 48
        radius: VXSpacing.borderRadiusLg
        color: VXTheme.surfaceColor
        border.width: 2
        border.color: VXTheme.accentColor

        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12

            VXSymbol {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "cloud_upload"
                size: 64
                color: VXTheme.accentColor
            }
            VXText {
                objectName: "dropTitle"
                width: parent.width
                text: overlay.title
                textStyle: "headlineSmall"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            VXText {
                objectName: "dropMessage"
                width: parent.width
                text: overlay.message
                textStyle: "bodyMedium"
                color: VXTheme.textSecondaryColor
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
