import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Updater

// The strip above every screen while an offered update waits: the version,
// "Update Now" (opens the dialog) and a close button (dismisses the offer).
Item {
    id: banner
    objectName: "updateBanner"

    visible: Updater.bannerVisible
    implicitHeight: visible ? strip.implicitHeight + 4 : 0

    readonly property color ink: "#FFFFFF"

    // The strip's shadow.
    Rectangle {
        anchors.fill: strip
        anchors.topMargin: 3
        anchors.bottomMargin: -3
        color: VXTheme.alpha(VXTheme.shadowColor, VXTheme.shadowColor.a * 0.6)
    }

    Rectangle {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        implicitHeight: row.implicitHeight + 12
        color: VXTheme.accentColor

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            anchors.topMargin: 6
            anchors.bottomMargin: 6
            spacing: 8

            VXSymbol {
                name: "system_update"
                size: 18
                color: banner.ink
            }
            VXText {
                objectName: "updateBannerText"
                Layout.fillWidth: true
                text: L10n.format("updater_versionAvailable", { version: Updater.version })
                textStyle: "labelLarge"
                color: banner.ink
                elide: Text.ElideRight
            }
            VXButton {
                objectName: "updateNowButton"
                text: qsTrId("updater_updateNow")
                variant: VXButton.Ghost
                size: VXButton.Small
                ghostColor: banner.ink
                onClicked: Updater.requestDialog()
            }
            VXIconButton {
                objectName: "dismissUpdateButton"
                iconName: "close"
                iconColor: banner.ink
                toolTip: qsTrId("updater_dismiss")
                onClicked: Updater.dismissUpdate()
            }
        }
    }
}
