import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Nodejs

// The recent log lines of one process, filtered by level. Binds to a
// LogViewerController, which it deletes when it closes.
VXDialog {
    id: dialog
    objectName: "logViewerDialog"

    property LogViewerController viewer: null
    readonly property var levelColors: [VXTheme.successColor, VXTheme.warningColor, VXTheme.errorColor, VXTheme.textTertiaryColor]
    readonly property var levelLabels: ["INFO", "WARN", "ERROR", "DEBUG"]

    function openWith(controller) {
        viewer = controller
        open()
    }

    title: viewer ? viewer.title + "  ·  " + viewer.pidText : ""
    iconName: "article"
    preferredWidth: Math.min(1000, (parent ? parent.width : 1000) * 0.8)
    height: Math.min(700, (parent ? parent.height : 700) * 0.8)
    onClosed: if (viewer) { viewer.destroy(); viewer = null }

    actions: [
        VXText {
            objectName: "logFooter"
            text: dialog.viewer ? dialog.viewer.footerText : ""
            color: VXTheme.textSecondaryColor
        },
        VXButton {
            objectName: "copyAllButton"
            text: qsTrId("nodejs_copyAll")
            iconName: "content_copy"
            variant: VXButton.Secondary
            onClicked: dialog.viewer.copyAll()
        },
        VXButton {
            objectName: "closeLogsButton"
            text: qsTrId("common_close")
            onClicked: dialog.close()
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            VXText { text: qsTrId("nodejs_filter"); textStyle: "labelLarge" }
            Repeater {
                model: 4
                delegate: VXButton {
                    required property int index
                    objectName: "levelChip" + index
                    text: dialog.levelLabels[index]
                    size: VXButton.Small
                    variant: dialog.viewer && (dialog.viewer.shownLevels & (1 << index)) ? VXButton.Primary : VXButton.Secondary
                    onClicked: dialog.viewer.toggleLevel(index)
                }
            }
            Item { Layout.fillWidth: true }
            VXText { text: qsTrId("nodejs_autoScroll") }
            VXSwitch {
                objectName: "autoScrollSwitch"
                checked: dialog.viewer ? dialog.viewer.autoScroll : true
                onToggled: dialog.viewer.autoScroll = checked
            }
            VXIconButton {
                objectName: "refreshLogsButton"
                iconName: "refresh"
                toolTip: qsTrId("nodejs_refreshLogs")
                onClicked: dialog.viewer.refresh()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VXSpinner { anchors.centerIn: parent; visible: dialog.viewer && dialog.viewer.state === 0; size: 24 }
            VXEmptyState {
                anchors.centerIn: parent
                visible: dialog.viewer && dialog.viewer.state === 1
                iconName: "error"
                title: qsTrId("nodejs_failedToLoadLogs")
                description: dialog.viewer ? dialog.viewer.errorText : ""
            }
            VXEmptyState {
                objectName: "logsEmpty"
                anchors.centerIn: parent
                visible: dialog.viewer && dialog.viewer.state === 2 && dialog.viewer.shownCount === 0
                iconName: "inbox"
                title: dialog.viewer ? dialog.viewer.emptyText : ""
            }
            ListView {
                id: logList
                objectName: "logList"
                anchors.fill: parent
                clip: true
                visible: dialog.viewer && dialog.viewer.state === 2
                model: dialog.viewer ? dialog.viewer.entries : null
                ScrollBar.vertical: ScrollBar {}
                onCountChanged: if (dialog.viewer && dialog.viewer.autoScroll && count > 0) Qt.callLater(positionViewAtEnd)
                delegate: RowLayout {
                    required property string timestamp
                    required property int level
                    required property string levelLabel
                    required property string message
                    width: ListView.view.width
                    spacing: 8
                    Text { text: timestamp; color: VXTheme.textTertiaryColor; font.family: VXTheme.monoFontFamily; font.pixelSize: 12 }
                    Rectangle {
                        implicitWidth: 50
                        implicitHeight: 18
                        radius: 4
                        color: VXTheme.alpha(dialog.levelColors[level], 0.2)
                        Text { anchors.centerIn: parent; text: levelLabel; color: dialog.levelColors[level]; font.pixelSize: 10; font.bold: true }
                    }
                    TextEdit {
                        text: message
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        color: VXTheme.textPrimaryColor
                        font.family: VXTheme.monoFontFamily
                        font.pixelSize: 12
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
