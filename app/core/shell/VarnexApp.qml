import QtQuick
import QtQuick.Controls
import Varnex

ApplicationWindow {
    title: "Varnex"
    width: 1280; height: 800
    visible: true
    SplashScreen { anchors.fill: parent }
}
