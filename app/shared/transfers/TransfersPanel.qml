import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The collapsible strip at the bottom of the file browser: a 40-pixel header
// with the count of running transfers, pause all, clear completed and the
// expand button; while expanded, the open server's transfers in the given
// order. It only shows and reports: its owner acts on the signals.
Rectangle {
    id: panel
    objectName: "transfersPanel"

    // A TransferItemsModel (or any model with its roles).
    property var items: null
    property bool isExpanded: false
    // The body's height while expanded; the list scrolls beyond it.
    property int maxBodyHeight: 220

    signal toggle()
    signal clearCompleted()
    signal pause(string transferId)
    signal resume(string transferId)
    signal cancel(string transferId)
    // Beyond the strip's basic actions: Retry on a failed row, the close
    // button of a failed row, and the header's pause button.
    signal retry(string transferId)
    signal remove(string transferId)
    signal pauseAll()

    readonly property int itemCount: items ? items.count : 0
    readonly property int runningCount: items && items.runningCount !== undefined ? items.runningCount : 0
    readonly property int completedCount: items && items.completedCount !== undefined ? items.completedCount : 0

    // An action on a row reaches every transfer behind it (a folder group's files).
    function forEachMember(rowId, action) {
        const ids = items && items.memberIds ? items.memberIds(rowId) : [rowId]
        for (let i = 0; i < ids.length; ++i)
            action(ids[i])
    }

    implicitHeight: header.height + (isExpanded ? body.height : 0)
    color: VXTheme.surfaceColor
    clip: true

    Behavior on implicitHeight { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }

    Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: VXTheme.dividerColor; z: 1 }

    Item {
        id: header
        objectName: "transfersPanelHeader"
        width: parent.width
        height: 40

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            spacing: 6

            VXText {
                objectName: "transfersPanelTitle"
                text: qsTrId("transfers_title").toLocaleUpperCase()
                textStyle: "labelMedium"
                color: VXTheme.textSecondaryColor
            }
            Rectangle {
                objectName: "transfersPanelCount"
                visible: panel.runningCount > 0
                implicitWidth: Math.max(20, countText.implicitWidth + 12)
                implicitHeight: 18
                radius: 9
                color: VXTheme.accentColor
                VXText {
                    id: countText
                    objectName: "transfersPanelCountText"
                    anchors.centerIn: parent
                    text: panel.runningCount
                    textStyle: "labelSmall"
                    color: VXTheme.textOnAccentColor
                }
            }
            Item { Layout.fillWidth: true }
            VXIconButton {
                objectName: "transfersPauseAll"
                visible: panel.runningCount > 0
                iconName: "pause"
                iconSize: 16
                toolTip: qsTrId("transfers_pauseAll")
                onClicked: panel.pauseAll()
            }
            VXButton {
                objectName: "transfersClearCompleted"
                visible: panel.completedCount > 0
                variant: VXButton.Ghost
                size: VXButton.Small
                text: qsTrId("transfers_clearCompleted")
                onClicked: panel.clearCompleted()
            }
            VXIconButton {
                objectName: "transfersPanelToggle"
                iconName: panel.isExpanded ? "expand_more" : "expand_less"
                iconSize: 18
                toolTip: panel.isExpanded ? qsTrId("browser_collapse") : qsTrId("browser_expand")
                onClicked: panel.toggle()
            }
        }

        TapHandler { onDoubleTapped: panel.toggle() }
    }

    Item {
        id: body
        objectName: "transfersPanelBody"
        anchors.top: header.bottom
        width: parent.width
        height: panel.itemCount === 0 ? 72 : Math.min(panel.maxBodyHeight, list.contentHeight)
        visible: panel.isExpanded

        Row {
            objectName: "transfersPanelEmpty"
            anchors.centerIn: parent
            visible: panel.itemCount === 0
            spacing: 8
            VXSymbol {
                name: "cloud_upload"
                size: 20
                color: VXTheme.textTertiaryColor
                anchors.verticalCenter: parent.verticalCenter
            }
            VXText {
                text: qsTrId("transfers_noActive")
                textStyle: "bodySmall"
                color: VXTheme.textSecondaryColor
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        ListView {
            id: list
            objectName: "transfersPanelList"
            anchors.fill: parent
            visible: panel.itemCount > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: panel.items
            ScrollBar.vertical: ScrollBar {}

            delegate: TransferItem {
                objectName: "transferItem_" + model.id
                width: ListView.view.width
                transferId: model.id
                fileName: model.fileName
                direction: model.direction
                status: model.status
                progress: model.progress
                percent: model.percent
                speedBytesPerSecond: model.speedBytesPerSecond
                errorMessage: model.errorMessage
                isGroup: model.isGroup
                fileCount: model.fileCount
                isExpanded: model.isExpanded
                depth: model.depth
                onExpandToggled: {
                    if (panel.items && panel.items.setGroupExpanded)
                        panel.items.setGroupExpanded(transferId, !isExpanded)
                }
                onPause: panel.forEachMember(transferId, t => panel.pause(t))
                onResume: panel.forEachMember(transferId, t => panel.resume(t))
                onCancel: panel.forEachMember(transferId, t => panel.cancel(t))
                onRetry: panel.forEachMember(transferId, t => panel.retry(t))
                onRemove: panel.forEachMember(transferId, t => panel.remove(t))
            }
        }
    }
}
