import QtQuick
import QtQuick.Layouts
import Varnex

// A full-width strip above every screen for the whole run when the transfer
// engine could not be loaded. It cannot be dismissed.
Rectangle {
    id: banner
    objectName: "engineUnavailableBanner"
    color: VXTheme.errorContainerColor
    implicitHeight: row.implicitHeight + 16

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        VXSymbol {
            name: "error"
            size: 18
            color: VXTheme.errorContainerTextColor
        }
        Text {
            Layout.fillWidth: true
            text: qsTrId("app_engineUnavailable")
            font.family: VXTheme.bodyFont.family
            font.pointSize: 12
            color: VXTheme.errorContainerTextColor
            wrapMode: Text.WordWrap
        }
    }
}
