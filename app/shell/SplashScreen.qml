import QtQuick
import QtQuick.Layouts
import Varnex

// Shown while the sign-in state is not known yet. No controls.
Rectangle {
    id: splash
    objectName: "splashScreen"
    property var params
    property var query
    color: VXTheme.canvasColor

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 24

        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72

            Image {
                id: logoImage
                anchors.fill: parent
                source: Qt.resolvedUrl("images/varnex-logo.svg")
                sourceSize: Qt.size(144, 144)
                smooth: true
                visible: status === Image.Ready
            }
            // Without the image: a cloud-sync icon in its place.
            VXSymbol {
                anchors.centerIn: parent
                visible: logoImage.status === Image.Error
                name: "cloud_sync"
                size: 64
                color: VXTheme.accentColor
            }
        }

        VXSpinner {
            Layout.alignment: Qt.AlignHCenter
            size: 24
            strokeWidth: 2
        }

        VXText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("splash_loading")
            color: VXTheme.textSecondaryColor
        }
    }
}
