import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// A tinted box with an icon, a title and a text: the warnings and the
// success views of the sign-in screens.
Rectangle {
    id: box

    // "warning" or "success".
    property string kind: "warning"
    property string title
    property string text
    readonly property color tint: kind === "success" ? VXTheme.successColor : VXTheme.warningColor

    implicitHeight: column.implicitHeight + 32
    radius: VXSpacing.borderRadiusMd
    color: kind === "success" ? VXTheme.successContainerColor : VXTheme.warningContainerColor
    border.width: 1
    border.color: VXTheme.alpha(tint, 0.4)
    Accessible.role: Accessible.StaticText
    Accessible.name: title + ". " + text

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        VXSymbol {
            name: box.kind === "success" ? "check_circle" : "warning_amber"
            size: 24
            color: box.tint
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 6
            VXText {
                objectName: "noticeTitle"
                text: box.title
                textStyle: "titleMedium"
                color: box.kind === "success" ? VXTheme.successContainerTextColor : VXTheme.warningContainerTextColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            VXText {
                objectName: "noticeText"
                visible: text.length > 0
                text: box.text
                textStyle: "bodySmall"
                color: box.kind === "success" ? VXTheme.successContainerTextColor : VXTheme.warningContainerTextColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
