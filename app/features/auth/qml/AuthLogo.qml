import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The application logo in a rounded tile; a cloud-sync icon when there is
// no image or it cannot be loaded.
Item {
    id: logo

    property url source
    property int size: 72

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        id: tile
        anchors.fill: parent
        radius: Math.round(logo.size * 0.2)
        color: "transparent"
        clip: true

        Image {
            id: image
            anchors.fill: parent
            source: logo.source
            sourceSize: Qt.size(logo.size * 2, logo.size * 2)
            fillMode: Image.PreserveAspectFit
            smooth: true
            visible: status === Image.Ready
        }
    }
    VXSymbol {
        anchors.centerIn: parent
        visible: image.status !== Image.Ready
        name: "cloud_sync"
        size: Math.round(logo.size * 0.8)
        color: VXTheme.accentColor
    }
}
