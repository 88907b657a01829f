import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Shows the messages posted to VXSnackbar at the bottom centre of whatever
// it fills (the window root puts one over everything). One at a time: a new
// message replaces the current one.
Item {
    id: host

    // Lifts the message above a bottom bar when needed.
    property int bottomMargin: 24

    property int _id: 0
    property string _text
    property int _tone: VXSnackbar.Info
    property string _actionLabel
    property bool _busy: false
    property bool _shown: false

    anchors.fill: parent
    z: 1000

    function _present(id, text, tone, durationMs, actionLabel, busy) {
        _id = id
        _text = text
        _tone = tone
        _actionLabel = actionLabel
        _busy = busy === true
        _shown = true
        hideTimer.interval = durationMs
        hideTimer.restart()
    }

    Connections {
        target: VXSnackbar
        function onMessagePosted(id, text, tone, durationMs, actionLabel, busy) {
            host._present(id, text, tone, durationMs, actionLabel, busy)
        }
        function onMessageHidden(id) {
            if (id !== host._id) return
            hideTimer.stop()
            host._shown = false
        }
    }

    Timer {
        id: hideTimer
        onTriggered: host._shown = false
    }

    Rectangle {
        id: bar
        objectName: "snackbar"
        readonly property color inkColor: VXTheme.isDarkMode ? VXTheme.textPrimaryColor : "#F0F6FC"
        readonly property color toneColor: [VXTheme.isDarkMode ? VXTheme.accentColor : "#58A6FF",
                                            VXTheme.isDarkMode ? VXTheme.successColor : "#3FB950",
                                            VXTheme.isDarkMode ? VXTheme.warningColor : "#D29922",
                                            VXTheme.isDarkMode ? VXTheme.errorColor : "#F85149"][host._tone]

        anchors.horizontalCenter: parent.horizontalCenter
        y: host._shown ? parent.height - height - host.bottomMargin : parent.height - height - host.bottomMargin + 16
        width: Math.min(Math.max(row.implicitWidth + 32, 288), Math.min(560, parent.width - 32))
        height: Math.max(48, row.implicitHeight + 24)
        radius: VXSpacing.borderRadiusMd
        color: VXTheme.isDarkMode ? VXTheme.raisedColor : "#24292F"
        border.width: VXTheme.isDarkMode ? 1 : 0
        border.color: VXTheme.borderColor
        opacity: host._shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        HoverHandler {
            // Keeps the message while the pointer rests on it.
            onHoveredChanged: hovered ? hideTimer.stop() : hideTimer.restart()
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 12

            VXSpinner {
                objectName: "snackbarSpinner"
                visible: host._busy
                size: 18
                color: bar.toneColor
                Layout.alignment: Qt.AlignVCenter
            }
            VXSymbol {
                visible: !host._busy
                name: ["info", "check_circle", "warning", "error"][host._tone]
                color: bar.toneColor
                Layout.alignment: Qt.AlignVCenter
            }
            VXText {
                objectName: "snackbarText"
                text: host._text
                textStyle: "bodyMedium"
                color: bar.inkColor
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: 440
                Layout.alignment: Qt.AlignVCenter
            }
            VXButton {
                objectName: "snackbarAction"
                visible: host._actionLabel.length > 0
                text: host._actionLabel
                variant: VXButton.Ghost
                size: VXButton.Small
                ghostColor: VXTheme.isDarkMode ? VXTheme.accentColor : "#58A6FF"
                Layout.alignment: Qt.AlignVCenter
                onClicked: {
                    VXSnackbar.triggerAction(host._id)
                    host._shown = false
                }
            }
            Item { width: 8; visible: host._actionLabel.length === 0 }
        }
    }
}
