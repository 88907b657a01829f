import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// An inline error: icon, text and, when closable, a close button. Hidden
// while the text is empty.
Rectangle {
    id: banner

    property string text
    property bool closable: false
    signal closeRequested()

    objectName: "errorBanner"
    visible: text.length > 0
    implicitHeight: row.implicitHeight + 24
    radius: VXSpacing.borderRadiusMd
    color: VXTheme.errorContainerColor
    border.width: 1
    border.color: VXTheme.alpha(VXTheme.errorColor, 0.4)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12
        anchors.rightMargin: banner.closable ? 4 : 12
        spacing: 10

        VXSymbol {
            name: "error_outline"
            color: VXTheme.errorColor
            Layout.alignment: Qt.AlignTop
        }
        VXText {
            objectName: "errorBannerText"
            text: banner.text
            textStyle: "bodyMedium"
            color: VXTheme.errorContainerTextColor
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        VXIconButton {
            objectName: "errorBannerClose"
            visible: banner.closable
            iconName: "close"
            iconSize: 18
            toolTip: qsTrId("common_close")
            onClicked: banner.closeRequested()
        }
    }
}
