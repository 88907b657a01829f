import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Nodejs

// The Node.js dashboard of one server: what it offers, its Node.js
// processes (refreshed every 5 seconds), starting, stopping, restarting
// and the log viewer. Everything comes from the route's wrapper. In a
// compact window the start button sits under its title across the width and
// each process's actions are in a menu.
Page {
    id: screen

    property QtObject wrapper: null
    property NodeJsDashboardWrapper controller: wrapper as NodeJsDashboardWrapper
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    function statusColor(status) {
        if (status === "online") return VXTheme.successColor
        if (status === "errored") return VXTheme.errorColor
        if (status === "launching" || status === "stopping") return VXTheme.warningColor
        return VXTheme.textTertiaryColor
    }

    background: Rectangle { color: VXTheme.canvasColor }

    header: Rectangle {
        implicitHeight: 56
        color: VXTheme.surfaceColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            VXIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                toolTip: qsTrId("common_back")
                onClicked: screen.controller.back()
            }
            VXSymbol { name: "memory"; color: VXTheme.accentColor }
            VXText {
                text: qsTrId("nodejs_title")
                textStyle: "headlineSmall"
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            VXIconButton {
                objectName: "refreshButton"
                iconName: "refresh"
                toolTip: qsTrId("browser_refresh")
                onClicked: screen.controller.refresh()
            }
        }
    }

    VXSpinner {
        objectName: "capabilitiesSpinner"
        anchors.centerIn: parent
        visible: screen.controller.capabilitiesState === 0
        size: 28
    }

    VXEmptyState {
        objectName: "errorView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: screen.controller.capabilitiesState === 1
        iconName: "error"
        title: qsTrId("nodejs_failedToDetect")
        description: screen.controller.capabilitiesError
        actionLabel: qsTrId("common_retry")
        actionIconName: "refresh"
        onActionTriggered: screen.controller.retry()
    }

    VXEmptyState {
        objectName: "notAvailableView"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: screen.controller.capabilitiesState === 2
        iconName: "code_off"
        title: qsTrId("nodejs_notAvailable")
        description: qsTrId("nodejs_notAvailableDesc")
    }

    Flickable {
        objectName: "content"
        anchors.fill: parent
        visible: screen.controller.capabilitiesState === 3
        contentHeight: body.implicitHeight + 48
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: body
            x: screen.compact ? 16 : 24
            y: screen.compact ? 16 : 24
            width: parent.width - 2 * x
            spacing: 16

            VXText { text: qsTrId("nodejs_serverCapabilities"); textStyle: "titleMedium" }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: [
                        { name: "Node.js", icon: "javascript", tint: "#68A063", active: screen.controller.nodeActive, text: screen.controller.nodeText },
                        { name: "npm", icon: "inventory_2", tint: "#CB3837", active: screen.controller.npmActive, text: screen.controller.npmText },
                        { name: "PM2", icon: "settings_suggest", tint: "#2B037A", active: screen.controller.pm2Active, text: screen.controller.pm2Text }
                    ]
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "badge" + modelData.name
                        radius: 8
                        implicitWidth: badgeRow.implicitWidth + 24
                        implicitHeight: 44
                        color: modelData.active ? VXTheme.alpha(modelData.tint, 0.12) : VXTheme.surfaceColor
                        border.width: 1
                        border.color: modelData.active ? VXTheme.alpha(modelData.tint, 0.5) : VXTheme.borderColor
                        RowLayout {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: 8
                            VXSymbol { name: modelData.icon; color: modelData.active ? modelData.tint : VXTheme.textTertiaryColor }
                            ColumnLayout {
                                spacing: 0
                                VXText { text: modelData.name; textStyle: "labelLarge" }
                                VXText { text: modelData.text; textStyle: "bodySmall"; color: VXTheme.textSecondaryColor }
                            }
                            VXSymbol { visible: modelData.active; name: "check_circle"; color: modelData.tint; size: 16 }
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                VXText { text: qsTrId("nodejs_runningProcesses"); textStyle: "titleMedium" }
                Rectangle {
                    objectName: "onlinePill"
                    visible: screen.controller.onlineCount >= 0
                    radius: height / 2
                    implicitWidth: pillText.implicitWidth + 16
                    implicitHeight: 22
                    color: VXTheme.successContainerColor
                    VXText {
                        id: pillText
                        anchors.centerIn: parent
                        text: screen.controller.onlineCount
                        textStyle: "labelMedium"
                        color: VXTheme.successContainerTextColor
                    }
                }
                Item { Layout.fillWidth: true }
                VXButton {
                    objectName: "startButton"
                    visible: !screen.compact
                    text: qsTrId("nodejs_startProcess")
                    iconName: "play_arrow"
                    onClicked: startDialog.openWith(screen.controller.newStartForm())
                }
            }
            VXButton {
                objectName: "startButton"
                visible: screen.compact
                Layout.fillWidth: true
                text: qsTrId("nodejs_startProcess")
                iconName: "play_arrow"
                onClicked: startDialog.openWith(screen.controller.newStartForm())
            }

            VXSpinner { visible: screen.controller.processesState === 0; size: 24; Layout.alignment: Qt.AlignHCenter }

            Rectangle {
                objectName: "processesError"
                visible: screen.controller.processesState === 1
                Layout.fillWidth: true
                implicitHeight: errorRow.implicitHeight + 24
                radius: 8
                color: VXTheme.errorContainerColor
                border.color: VXTheme.errorColor
                RowLayout {
                    id: errorRow
                    anchors.fill: parent
                    anchors.margins: 12
                    VXSymbol { name: "warning"; color: VXTheme.errorColor }
                    VXText { text: screen.controller.processesError; wrapMode: Text.Wrap; Layout.fillWidth: true }
                }
            }

            VXEmptyState {
                objectName: "noProcesses"
                visible: screen.controller.processesState === 2
                Layout.fillWidth: true
                iconName: "inbox"
                title: qsTrId("nodejs_noProcesses")
                description: qsTrId("nodejs_noProcessesHint")
            }

            Repeater {
                objectName: "processCards"
                model: screen.controller.processesState === 3 ? screen.controller.processes : null
                delegate: VXCard {
                    id: card
                    required property int index
                    required property string displayName
                    required property string pidText
                    required property bool isPm2
                    required property string status
                    required property string script
                    required property string cpu
                    required property string memory
                    required property string uptime
                    required property int restarts
                    required property bool restartsHighlighted
                    objectName: "processCard" + index
                    Layout.fillWidth: true
                    implicitHeight: cardBody.implicitHeight + 32
                    // The card's padding already keeps the body off its edges.
                    ColumnLayout {
                        id: cardBody
                        anchors.fill: parent
                        spacing: 8
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle { width: 10; height: 10; radius: 5; color: screen.statusColor(card.status) }
                            ColumnLayout {
                                spacing: 0
                                Layout.fillWidth: true
                                RowLayout {
                                    VXText { text: card.displayName; textStyle: "titleSmall"; elide: Text.ElideRight }
                                    Rectangle {
                                        visible: card.isPm2
                                        radius: 4
                                        implicitWidth: pm2Label.implicitWidth + 8
                                        implicitHeight: 18
                                        color: VXTheme.accentContainerColor
                                        VXText { id: pm2Label; anchors.centerIn: parent; text: "PM2"; textStyle: "labelSmall"; color: VXTheme.accentContainerTextColor }
                                    }
                                }
                                VXText { text: card.pidText; textStyle: "bodySmall"; color: VXTheme.textSecondaryColor }
                            }
                            VXIconButton {
                                id: actionsButton
                                objectName: "actionsButton"
                                visible: screen.compact
                                iconName: "more_vert"
                                toolTip: qsTrId("nodejs_actions")
                                onClicked: actionsMenu.popup(actionsButton, 0, actionsButton.height)
                                VXMenu {
                                    id: actionsMenu
                                    VXMenuItem {
                                        objectName: "viewLogsAction"
                                        text: qsTrId("nodejs_viewLogs")
                                        iconName: "article"
                                        onTriggered: logViewer.openWith(screen.controller.openLogs(card.index))
                                    }
                                    VXMenuItem {
                                        objectName: "restartAction"
                                        visible: card.isPm2
                                        text: qsTrId("nodejs_restart")
                                        iconName: "restart_alt"
                                        onTriggered: screen.controller.restart(card.index)
                                    }
                                    VXMenuItem {
                                        objectName: "stopAction"
                                        text: qsTrId("nodejs_stop")
                                        iconName: "stop"
                                        destructive: true
                                        onTriggered: screen.controller.stop(card.index)
                                    }
                                }
                            }
                            VXIconButton {
                                objectName: "viewLogsButton"
                                visible: !screen.compact
                                iconName: "article"
                                toolTip: qsTrId("nodejs_viewLogs")
                                onClicked: logViewer.openWith(screen.controller.openLogs(card.index))
                            }
                            VXIconButton {
                                objectName: "restartButton"
                                visible: card.isPm2 && !screen.compact
                                iconName: "restart_alt"
                                toolTip: qsTrId("nodejs_restart")
                                onClicked: screen.controller.restart(card.index)
                            }
                            VXIconButton {
                                objectName: "stopButton"
                                visible: !screen.compact
                                iconName: "stop"
                                variant: VXButton.Danger
                                toolTip: qsTrId("nodejs_stop")
                                onClicked: screen.controller.stop(card.index)
                            }
                        }
                        VXText {
                            objectName: "processScript"
                            text: card.script
                            maximumLineCount: screen.compact ? 4 : 2
                            elide: Text.ElideRight
                            wrapMode: Text.WrapAnywhere
                            font.family: VXTheme.monoFontFamily
                            color: VXTheme.textSecondaryColor
                            Layout.fillWidth: true
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            Repeater {
                                model: [
                                    { icon: "speed", text: card.cpu, tip: "CPU", show: true, warn: false },
                                    { icon: "memory", text: card.memory, tip: "MEM", show: true, warn: false },
                                    { icon: "schedule", text: card.uptime, tip: qsTrId("nodejs_uptime"), show: true, warn: false },
                                    { icon: "replay", text: String(card.restarts), tip: qsTrId("nodejs_restarts"), show: card.restarts > 0, warn: card.restartsHighlighted }
                                ]
                                delegate: Rectangle {
                                    required property var modelData
                                    visible: modelData.show
                                    radius: 6
                                    implicitWidth: chipRow.implicitWidth + 12
                                    implicitHeight: 24
                                    color: modelData.warn ? VXTheme.warningContainerColor : VXTheme.surfaceColor
                                    border.color: VXTheme.borderColor
                                    ToolTip.visible: chipHover.hovered
                                    ToolTip.text: modelData.tip
                                    HoverHandler { id: chipHover }
                                    RowLayout {
                                        id: chipRow
                                        anchors.centerIn: parent
                                        spacing: 4
                                        VXSymbol { name: modelData.icon; size: 14; color: modelData.warn ? VXTheme.warningColor : VXTheme.textSecondaryColor }
                                        VXText { text: modelData.text; textStyle: "labelSmall" }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    StartProcessDialog {
        id: startDialog
        onStarted: screen.controller.reportStarted()
    }

    LogViewerDialog {
        id: logViewer
    }
}
