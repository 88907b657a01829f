import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Transfers

// Every transfer of every server in four sections (active, queued, paused,
// history) with the bulk actions in the app bar and each tile's own actions.
// Everything it shows and does goes through its route's state.
Page {
    id: screen
    objectName: "transfersScreen"

    property QtObject wrapper: null
    property TransfersScreenState screenState: wrapper as TransfersScreenState
    readonly property bool compact: WindowSizeClasses.isCompact(width)
    readonly property bool expanded: WindowSizeClasses.isExpanded(width)

    function sectionTitle(section) {
        if (section === "active") return qsTrId("transfers_section_active")
        if (section === "queued") return qsTrId("transfers_section_queued")
        if (section === "paused") return qsTrId("transfers_section_paused")
        return qsTrId("transfers_section_history")
    }
    function sectionCount(section) {
        if (!screen.screenState) return 0
        if (section === "active") return screen.screenState.activeCount
        if (section === "queued") return screen.screenState.queuedCount
        if (section === "paused") return screen.screenState.pausedCount
        return screen.screenState.historyCount
    }

    background: Rectangle { color: VXTheme.canvasColor }

    header: Rectangle {
        implicitHeight: 56
        color: VXTheme.surfaceColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4
            VXIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                toolTip: qsTrId("common_back")
                onClicked: screen.screenState.back()
            }
            VXText {
                objectName: "screenTitle"
                text: qsTrId("transfers_title")
                textStyle: "headlineSmall"
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            VXIconButton {
                objectName: "pauseAllButton"
                visible: !!screen.screenState && screen.screenState.canPauseAll
                iconName: "pause"
                toolTip: qsTrId("transfers_pauseAll")
                onClicked: screen.screenState.pauseAll()
            }
            VXIconButton {
                objectName: "resumeAllButton"
                visible: !!screen.screenState && screen.screenState.canResumeAll
                iconName: "play_arrow"
                toolTip: qsTrId("transfers_resumeAll")
                onClicked: screen.screenState.resumeAll()
            }
            VXIconButton {
                objectName: "clearHistoryButton"
                visible: !screen.compact
                enabled: !!screen.screenState && screen.screenState.canClearHistory
                iconName: "cleaning_services"
                toolTip: qsTrId("transfers_clearHistory")
                onClicked: screen.screenState.clearHistory()
            }
            VXIconButton {
                objectName: "cancelAllButton"
                visible: !screen.compact
                enabled: !!screen.screenState && screen.screenState.canCancelAll
                iconName: "cancel"
                toolTip: qsTrId("transfers_cancelAll")
                onClicked: screen.screenState.cancelAll()
            }
            VXIconButton {
                id: moreButton
                objectName: "moreActionsButton"
                visible: screen.compact && !!screen.screenState && (screen.screenState.canClearHistory || screen.screenState.canCancelAll)
                iconName: "more_vert"
                toolTip: qsTrId("transfers_moreActions")
                onClicked: moreMenu.open()

                VXMenu {
                    id: moreMenu
                    objectName: "moreActionsMenu"
                    y: moreButton.height
                    VXMenuItem {
                        objectName: "clearHistoryItem"
                        visible: !!screen.screenState && screen.screenState.canClearHistory
                        iconName: "cleaning_services"
                        text: qsTrId("transfers_clearHistory")
                        onTriggered: screen.screenState.clearHistory()
                    }
                    VXMenuItem {
                        objectName: "cancelAllItem"
                        visible: !!screen.screenState && screen.screenState.canCancelAll
                        iconName: "cancel"
                        destructive: true
                        text: qsTrId("transfers_cancelAll")
                        onTriggered: screen.screenState.cancelAll()
                    }
                }
            }
        }
    }

    VXEmptyState {
        objectName: "emptyState"
        anchors.fill: parent
        visible: !!screen.screenState && screen.screenState.isEmpty
        iconName: "swap_vert"
        title: qsTrId("transfers_empty_title")
        description: qsTrId("transfers_empty_message")
    }

    ListView {
        id: list
        objectName: "transfersList"
        readonly property real sideMargin: screen.compact ? 16 : 24
        readonly property real columnWidth: screen.expanded ? Math.min(880, screen.width - 2 * sideMargin)
                                                            : screen.width - 2 * sideMargin
        // The column itself is centred; its scroll bar stays at the window's edge.
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: columnWidth
        visible: !!screen.screenState && !screen.screenState.isEmpty
        clip: true
        spacing: 8
        bottomMargin: 16
        boundsBehavior: Flickable.StopAtBounds
        model: screen.screenState ? screen.screenState.tiles : null
        ScrollBar.vertical: ScrollBar {
            parent: list.parent
            visible: list.visible
            anchors.top: list.top
            anchors.bottom: list.bottom
            anchors.right: parent.right
        }

        section.property: "section"
        section.criteria: ViewSection.FullString
        section.delegate: Item {
            id: sectionHeader
            required property string section
            objectName: "sectionHeader_" + section
            readonly property bool isFirst: !!screen.screenState && screen.screenState.firstSection === section
            width: list.columnWidth
            height: 36 + (isFirst ? 8 : 20)
            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 8
                spacing: 8
                VXText {
                    objectName: "sectionTitle"
                    text: screen.sectionTitle(sectionHeader.section).toLocaleUpperCase()
                    textStyle: "labelMedium"
                    color: VXTheme.textSecondaryColor
                }
                Rectangle {
                    implicitWidth: Math.max(20, countText.implicitWidth + 12)
                    implicitHeight: 18
                    radius: 9
                    color: VXTheme.surfaceOverlayColor
                    VXText {
                        id: countText
                        objectName: "sectionCount"
                        anchors.centerIn: parent
                        text: screen.sectionCount(sectionHeader.section)
                        textStyle: "labelSmall"
                        color: VXTheme.textSecondaryColor
                    }
                }
                Item { Layout.fillWidth: true }
            }
        }

        delegate: TransferTile {
            objectName: "transferTile_" + model.id
            width: list.columnWidth
            fileName: model.fileName
            direction: model.direction
            tone: model.tone
            statusLine: model.statusLine
            showsProgress: model.showsProgress
            progress: model.progress
            percent: model.percent
            detail: model.detail
            detailIsError: model.detailIsError
            firstAction: model.firstAction
            secondAction: model.secondAction
            isGroup: model.isGroup
            fileCount: model.fileCount
            onActionTriggered: action => {
                const tileId = model.id
                if (action === "pause") screen.screenState.pause(tileId)
                else if (action === "resume") screen.screenState.resume(tileId)
                else if (action === "cancel") screen.screenState.cancel(tileId)
                else if (action === "retry") screen.screenState.retry(tileId)
                else if (action === "remove") screen.screenState.remove(tileId)
            }
        }
    }
}
