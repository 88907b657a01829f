import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One row of the transfers panel: direction icon in the status colour, name,
// speed while running, the actions of its status, then the bar and the
// percentage; a failed row's error below. A folder group reads like a file
// with the number of its files after the name, and a chevron that lists its
// files below it (one level in).
Item {
    id: item

    property string transferId
    property string fileName
    property string direction: "download"
    // "pending", "active", "paused", "completed" or "failed".
    property string status: "pending"
    property real progress: 0
    property int percent: 0
    property real speedBytesPerSecond: 0
    property string errorMessage
    property bool isGroup: false
    property int fileCount: 1
    property bool isExpanded: false
    // 1 for a file listed under its group.
    property int depth: 0

    signal pause()
    signal resume()
    signal cancel()
    signal retry()
    signal remove()
    signal expandToggled()

    readonly property color statusColor: status === "paused" ? VXTheme.warningColor
                                       : status === "completed" ? VXTheme.successColor
                                       : status === "failed" ? VXTheme.errorColor
                                       : VXTheme.accentColor
    readonly property bool showsError: status === "failed" && errorMessage.length > 0

    implicitHeight: column.implicitHeight + 12

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 12 + 24 * item.depth
        anchors.rightMargin: 8
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            VXSymbol {
                objectName: "directionIcon"
                name: item.direction === "upload" ? "upload" : "download"
                size: 18
                color: item.statusColor
            }
            VXText {
                objectName: "fileNameText"
                text: item.fileName
                textStyle: "bodyMedium"
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            VXIconButton {
                objectName: "transferExpandButton"
                visible: item.isGroup
                iconName: item.isExpanded ? "expand_less" : "expand_more"
                iconSize: 16
                toolTip: item.isExpanded ? qsTrId("browser_collapse") : qsTrId("browser_expand")
                onClicked: item.expandToggled()
            }
            VXText {
                objectName: "fileCountText"
                visible: item.isGroup
                text: L10n.format("transfers_group_files", { count: item.fileCount })
                textStyle: "labelMedium"
                color: VXTheme.textSecondaryColor
            }
            VXTransferSpeed {
                objectName: "speedText"
                visible: item.status === "active"
                bytesPerSecond: item.speedBytesPerSecond
            }
            VXSpinner {
                objectName: "pendingSpinner"
                visible: item.status === "pending"
                size: 14
            }
            VXIconButton {
                objectName: "transferPauseButton"
                visible: item.status === "active"
                iconName: "pause"
                iconSize: 16
                toolTip: qsTrId("transfers_pause")
                onClicked: item.pause()
            }
            VXIconButton {
                objectName: "transferResumeButton"
                visible: item.status === "paused"
                iconName: "play_arrow"
                iconSize: 16
                toolTip: qsTrId("transfers_resume")
                onClicked: item.resume()
            }
            VXSymbol {
                objectName: "completedMark"
                visible: item.status === "completed"
                name: "check_circle"
                size: 16
                color: VXTheme.successColor
            }
            VXIconButton {
                objectName: "transferRetryButton"
                visible: item.status === "failed"
                iconName: "refresh"
                iconSize: 16
                toolTip: qsTrId("common_retry")
                onClicked: item.retry()
            }
            VXIconButton {
                objectName: "transferCancelButton"
                visible: item.status === "active" || item.status === "paused"
                iconName: "close"
                iconSize: 16
                toolTip: qsTrId("common_cancel")
                onClicked: item.cancel()
            }
            VXIconButton {
                objectName: "transferRemoveButton"
                visible: item.status === "failed"
                iconName: "close"
                iconSize: 16
                toolTip: qsTrId("transfers_removeFromHistory")
                onClicked: item.remove()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 26
            spacing: 8

            VXProgressBar {
                objectName: "progressBar"
                Layout.fillWidth: true
                thickness: 4
                value: item.progress
                tone: item.status === "failed" ? VXProgressBar.Error
                    : item.status === "completed" ? VXProgressBar.Success
                    : item.status === "paused" ? VXProgressBar.Warning
                    : VXProgressBar.Accent
            }
            VXText {
                objectName: "percentText"
                text: item.percent + "%"
                textStyle: "labelMedium"
                color: VXTheme.textSecondaryColor
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 36
            }
        }

        VXText {
            objectName: "errorText"
            visible: item.showsError
            text: item.errorMessage
            textStyle: "bodySmall"
            color: VXTheme.errorColor
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.leftMargin: 26
        }
    }
}
