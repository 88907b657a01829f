import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The recovery key, selectable, in a monospaced face with wide letter
// spacing. Regular windows: a copy icon button at its right; compact
// windows: the key centred with a full-width copy button below it.
ColumnLayout {
    id: box

    property string key
    property bool copied: false
    property bool compact: false
    signal copyRequested()

    Layout.fillWidth: true
    spacing: 12

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: keyRow.implicitHeight + 24
        radius: VXSpacing.borderRadiusMd
        color: VXTheme.inputColor
        border.width: 1
        border.color: VXTheme.borderColor

        RowLayout {
            id: keyRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 8

            TextEdit {
                objectName: "recoveryKeyText"
                text: box.key
                readOnly: true
                selectByMouse: true
                // Breaks, if it must, after a dash rather than inside a group.
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                horizontalAlignment: box.compact ? TextEdit.AlignHCenter : TextEdit.AlignLeft
                font.family: VXTheme.monoFontFamily
                font.pixelSize: box.compact ? 13 : 15
                font.letterSpacing: box.compact ? 0.5 : 1.5
                color: VXTheme.textPrimaryColor
                selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: box.key
            }
            VXIconButton {
                objectName: "copyKeyIconButton"
                visible: !box.compact
                iconName: box.copied ? "check" : "content_copy"
                iconColor: box.copied ? VXTheme.successColor : VXTheme.textSecondaryColor
                toolTip: box.copied ? qsTrId("auth_recoveryKey_copied") : qsTrId("common_copy")
                onClicked: box.copyRequested()
            }
        }
    }

    SecondaryButton {
        objectName: "copyKeyButton"
        visible: box.compact
        Layout.fillWidth: true
        Layout.preferredHeight: 48
        iconName: box.copied ? "check" : "content_copy"
        text: box.copied ? qsTrId("auth_recoveryKey_copied") : qsTrId("common_copy")
        Accessible.name: text
        onClicked: box.copyRequested()
    }
}
