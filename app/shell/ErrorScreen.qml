import QtQuick
import QtQuick.Layouts
import Varnex

// The page of any location that matches no route.
Rectangle {
    id: screen
    objectName: "errorScreen"
    // The router's error (the location that could not be shown), may be empty.
    property string error
    property var params
    property var query

    color: VXTheme.canvasColor

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16

        VXSymbol {
            Layout.alignment: Qt.AlignHCenter
            name: "error"
            size: 64
            color: VXTheme.errorColor
        }
        VXText {
            Layout.alignment: Qt.AlignHCenter
            text: qsTrId("error_pageNotFound")
            textStyle: "headlineMedium"
            color: VXTheme.textPrimaryColor
        }
        VXText {
            Layout.fillWidth: true
            visible: screen.error.length > 0
            text: screen.error
            textStyle: "bodySmall"
            color: VXTheme.textSecondaryColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        VXButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            objectName: "goHomeButton"
            text: qsTrId("error_goHome")
            iconName: "home"
            // The server list, not "/": signed in, "/" leads to the first
            // server's browser, which may be the page that failed. Signed
            // out, the router sends the user to sign in.
            onClicked: Router.go("/servers")
        }
    }
}
