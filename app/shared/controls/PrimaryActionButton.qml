import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The single prominent action of a screen ("Get started", "Sign in"): a tall
// filled button, usually as wide as its column, whose trailing arrow moves
// forward on hover.
AbstractButton {
    id: control

    property string iconName
    property string trailingIconName: "arrow_forward"
    property bool loading: false

    implicitWidth: Math.max(200, row.implicitWidth + leftPadding + rightPadding)
    implicitHeight: 48
    horizontalPadding: 20
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    font: VXTypography.titleMedium
    scale: down && !loading ? 0.98 : 1
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }

    Keys.onPressed: (event) => {
        if (loading && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter))
            event.accepted = true
    }
    Keys.onReturnPressed: if (!loading) clicked()
    Keys.onEnterPressed: if (!loading) clicked()

    readonly property color foregroundColor: enabled ? VXTheme.textOnAccentColor : VXTheme.disabledTextColor

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 10
            opacity: control.loading ? 0 : 1
            VXSymbol {
                name: control.iconName
                visible: name.length > 0
                color: control.foregroundColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.foregroundColor
                anchors.verticalCenter: parent.verticalCenter
            }
            VXSymbol {
                name: control.trailingIconName
                visible: name.length > 0
                size: 18
                color: control.foregroundColor
                anchors.verticalCenter: parent.verticalCenter
                transform: Translate { x: control.hovered && control.enabled ? 4 : 0
                    Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } } }
            }
        }
        VXSpinner {
            anchors.centerIn: parent
            visible: control.loading
            color: control.foregroundColor
        }
    }

    background: Rectangle {
        radius: VXSpacing.borderRadiusMd
        color: !control.enabled ? VXTheme.disabledFillColor
             : control.down ? Qt.tint(VXTheme.accentColor, VXTheme.isDarkMode ? "#33FFFFFF" : "#29000000")
             : control.hovered ? Qt.tint(VXTheme.accentColor, VXTheme.isDarkMode ? "#1FFFFFFF" : "#14000000")
             : VXTheme.accentColor
        Behavior on color { ColorAnimation { duration: 120 } }
        VXFocusRing { target: control; cornerRadius: VXSpacing.borderRadiusMd }
    }

    MouseArea {
        anchors.fill: parent
        enabled: control.loading
        visible: control.loading
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.BusyCursor
    }
    HoverHandler { cursorShape: control.enabled && !control.loading ? Qt.PointingHandCursor : Qt.ArrowCursor }
}
