import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One transfer on the transfers screen: a round direction badge in the status
// colour, the name, server and status, the progress row, the detail line and
// up to two actions. A folder group shows the number of its files.
Rectangle {
    id: tile

    property string fileName
    property string direction: "download"
    // "accent", "warning", "success", "error" or "tertiary".
    property string tone: "accent"
    property string statusLine
    property bool showsProgress: false
    property real progress: 0
    property int percent: 0
    property string detail
    property bool detailIsError: false
    // "cancel", "pause", "resume", "done" or "retry"; the second: "", "cancel" or "remove".
    property string firstAction
    property string secondAction
    property bool isGroup: false
    property int fileCount: 1

    // "pause", "resume", "cancel", "retry" or "remove".
    signal actionTriggered(string action)

    readonly property color toneColor: tone === "warning" ? VXTheme.warningColor
                                     : tone === "success" ? VXTheme.successColor
                                     : tone === "error" ? VXTheme.errorColor
                                     : tone === "tertiary" ? VXTheme.textTertiaryColor
                                     : VXTheme.accentColor

    function iconOf(action) {
        if (action === "pause") return "pause"
        if (action === "resume") return "play_arrow"
        if (action === "retry") return "refresh"
        return "close"
    }
    function toolTipOf(action) {
        if (action === "pause") return qsTrId("transfers_pause")
        if (action === "resume") return qsTrId("transfers_resume")
        if (action === "retry") return qsTrId("common_retry")
        if (action === "remove") return qsTrId("transfers_removeFromHistory")
        return qsTrId("common_cancel")
    }

    implicitHeight: row.implicitHeight + 24
    radius: VXSpacing.borderRadiusLg
    color: VXTheme.surfaceColor
    border.width: 1
    border.color: VXTheme.borderColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            objectName: "directionBadge"
            Layout.alignment: Qt.AlignTop
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: VXTheme.alpha(tile.toneColor, 0.12)
            VXSymbol {
                anchors.centerIn: parent
                name: tile.direction === "upload" ? "upload" : "download"
                size: 20
                color: tile.toneColor
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                VXText {
                    objectName: "fileNameText"
                    text: tile.fileName
                    textStyle: "titleMedium"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                }
                VXText {
                    objectName: "fileCountText"
                    visible: tile.isGroup
                    text: L10n.format("transfers_group_files", { count: tile.fileCount })
                    textStyle: "labelMedium"
                    color: VXTheme.textSecondaryColor
                }
            }
            VXText {
                objectName: "statusText"
                text: tile.statusLine
                textStyle: "bodySmall"
                color: VXTheme.textSecondaryColor
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            RowLayout {
                objectName: "progressRow"
                visible: tile.showsProgress
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8
                VXProgressBar {
                    objectName: "progressBar"
                    Layout.fillWidth: true
                    thickness: 4
                    value: tile.progress
                    tone: tile.tone === "warning" ? VXProgressBar.Warning : VXProgressBar.Accent
                }
                VXText {
                    objectName: "percentText"
                    text: tile.percent + "%"
                    textStyle: "labelMedium"
                    color: VXTheme.textSecondaryColor
                    horizontalAlignment: Text.AlignRight
                    Layout.preferredWidth: 40
                }
            }
            VXText {
                objectName: "detailText"
                visible: tile.detail.length > 0
                text: tile.detail
                textStyle: "bodySmall"
                color: tile.detailIsError ? VXTheme.errorColor : VXTheme.textSecondaryColor
                wrapMode: Text.Wrap
                maximumLineCount: tile.detailIsError ? 6 : 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        VXSymbol {
            objectName: "completedMark"
            visible: tile.firstAction === "done"
            Layout.alignment: Qt.AlignVCenter
            name: "check_circle"
            size: 18
            color: VXTheme.successColor
        }
        VXIconButton {
            objectName: "firstActionButton"
            visible: tile.firstAction.length > 0 && tile.firstAction !== "done"
            Layout.alignment: Qt.AlignVCenter
            iconName: tile.iconOf(tile.firstAction)
            iconSize: 18
            toolTip: tile.toolTipOf(tile.firstAction)
            onClicked: tile.actionTriggered(tile.firstAction)
        }
        VXIconButton {
            objectName: "secondActionButton"
            visible: tile.secondAction.length > 0
            Layout.alignment: Qt.AlignVCenter
            iconName: tile.iconOf(tile.secondAction)
            iconSize: 18
            toolTip: tile.toolTipOf(tile.secondAction)
            onClicked: tile.actionTriggered(tile.secondAction)
        }
    }
}
