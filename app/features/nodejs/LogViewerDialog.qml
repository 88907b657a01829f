import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Nodejs

// The recent log lines of one process, filtered by level. Binds to a
// LogViewerController, which it deletes when it closes. A dialog in wide
// windows; a page over the whole of a compact one, with an app bar, chips
// that scroll sideways and each entry's message under its time and level.
VXDialog {
    id: dialog
    objectName: "logViewerDialog"

    property LogViewerController viewer: null
    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    readonly property var levelColors: [VXTheme.successColor, VXTheme.warningColor, VXTheme.errorColor, VXTheme.textTertiaryColor]
    readonly property var levelLabels: ["INFO", "WARN", "ERROR", "DEBUG"]

    function openWith(controller) {
        viewer = controller
        open()
    }

    title: viewer ? viewer.title + "  ·  " + viewer.pidText : ""
    iconName: "article"
    preferredWidth: Math.min(1000, (parent ? parent.width : 1000) * 0.8)
    width: !parent ? preferredWidth : compact ? parent.width : preferredWidth
    height: !parent ? 700 : compact ? parent.height : Math.min(700, parent.height * 0.8)
    padding: compact ? 0 : 24
    topPadding: compact ? 8 : 12
    bottomPadding: compact ? 0 : 8
    onClosed: if (viewer) { viewer.destroy(); viewer = null }

    background: Item {
        Rectangle {
            visible: !dialog.compact
            anchors.fill: parent
            anchors.margins: -1
            anchors.topMargin: 2
            anchors.bottomMargin: -8
            radius: VXSpacing.borderRadiusLg + 2
            color: VXTheme.alpha(VXTheme.shadowColor, VXTheme.shadowColor.a * 0.6)
        }
        Rectangle {
            anchors.fill: parent
            radius: dialog.compact ? 0 : VXSpacing.borderRadiusLg
            color: dialog.compact ? VXTheme.canvasColor : VXTheme.dialogColor
            border.width: dialog.compact ? 0 : 1
            border.color: VXTheme.borderColor
        }
    }

    // An app bar in compact windows (close, the process, copy all, refresh),
    // the dialog's title row otherwise.
    header: Item {
        implicitHeight: dialog.compact ? 56 : wideTitle.implicitHeight + 28
        Rectangle {
            visible: dialog.compact
            anchors.fill: parent
            color: VXTheme.surfaceColor
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 4
                VXIconButton {
                    objectName: "logCloseButton"
                    iconName: "close"
                    toolTip: qsTrId("common_close")
                    onClicked: dialog.close()
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    VXText {
                        objectName: "logAppBarTitle"
                        text: dialog.viewer ? dialog.viewer.displayName : ""
                        textStyle: "titleMedium"
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    VXText {
                        text: dialog.viewer ? dialog.viewer.pidText : ""
                        textStyle: "bodySmall"
                        color: VXTheme.textSecondaryColor
                    }
                }
                VXIconButton {
                    objectName: "copyAllIcon"
                    iconName: "content_copy"
                    toolTip: qsTrId("nodejs_copyAll")
                    onClicked: dialog.viewer.copyAll()
                }
                VXIconButton {
                    objectName: "refreshLogsIcon"
                    iconName: "refresh"
                    toolTip: qsTrId("nodejs_refreshLogs")
                    onClicked: dialog.viewer.refresh()
                }
            }
        }
        RowLayout {
            id: wideTitle
            visible: !dialog.compact
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: 24
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 12
            VXIcon {
                name: dialog.iconName
                color: dialog.iconColor
                size: VXIcon.Large
                variant: VXIcon.Soft
            }
            VXText {
                text: dialog.title
                textStyle: "headlineMedium"
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    actions: [
        VXText {
            objectName: "logFooter"
            text: dialog.viewer ? dialog.viewer.footerText : ""
            color: VXTheme.textSecondaryColor
        },
        VXButton {
            objectName: "copyAllButton"
            visible: !dialog.compact
            text: qsTrId("nodejs_copyAll")
            iconName: "content_copy"
            variant: VXButton.Secondary
            onClicked: dialog.viewer.copyAll()
        },
        VXButton {
            objectName: "closeLogsButton"
            visible: !dialog.compact
            text: qsTrId("common_close")
            onClicked: dialog.close()
        }
    ]

    Component {
        id: levelChip
        VXButton {
            required property int index
            objectName: "levelChip" + index
            text: dialog.levelLabels[index]
            size: VXButton.Small
            variant: dialog.viewer && (dialog.viewer.shownLevels & (1 << index)) ? VXButton.Primary : VXButton.Secondary
            onClicked: dialog.viewer.toggleLevel(index)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            visible: !dialog.compact
            Layout.fillWidth: true
            spacing: 6
            VXText { text: qsTrId("nodejs_filter"); textStyle: "labelLarge" }
            Repeater {
                model: dialog.compact ? 0 : 4
                delegate: levelChip
            }
            Item { Layout.fillWidth: true }
            VXText { text: qsTrId("nodejs_autoScroll") }
            VXSwitch {
                objectName: "autoScrollSwitch"
                // Without a label the switch is just its indicator.
                implicitWidth: leftPadding + indicator.implicitWidth + rightPadding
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

        // Compact: the chips scroll sideways; auto-scroll is a toggle.
        RowLayout {
            visible: dialog.compact
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 8
            spacing: 4
            Flickable {
                objectName: "levelChipStrip"
                Layout.fillWidth: true
                implicitHeight: chipRow.implicitHeight
                contentWidth: chipRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chipRow
                    spacing: 6
                    Repeater {
                        model: dialog.compact ? 4 : 0
                        delegate: levelChip
                    }
                }
            }
            VXIconButton {
                objectName: "autoScrollToggle"
                iconName: "vertical_align_bottom"
                checkable: true
                checked: dialog.viewer ? dialog.viewer.autoScroll : true
                iconColor: checked ? VXTheme.accentColor : VXTheme.textTertiaryColor
                toolTip: qsTrId("nodejs_autoScroll")
                onToggled: dialog.viewer.autoScroll = checked
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: dialog.compact ? 12 : 0
            Layout.rightMargin: dialog.compact ? 12 : 0

            VXSpinner { anchors.centerIn: parent; visible: dialog.viewer && dialog.viewer.state === 0; size: 24 }
            VXEmptyState {
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
                visible: dialog.viewer && dialog.viewer.state === 1
                iconName: "error"
                title: qsTrId("nodejs_failedToLoadLogs")
                description: dialog.viewer ? dialog.viewer.errorText : ""
            }
            VXEmptyState {
                objectName: "logsEmpty"
                anchors.centerIn: parent
                width: Math.min(parent.width, 420)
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
                // In wide windows time, level and message share one line;
                // in compact ones the message goes under the other two.
                delegate: ColumnLayout {
                    id: entry
                    required property string timestamp
                    required property int level
                    required property string levelLabel
                    required property string message
                    width: ListView.view.width
                    spacing: 2
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.topMargin: dialog.compact ? 6 : 0
                        spacing: 8
                        Text {
                            objectName: "logTimestamp"
                            text: entry.timestamp
                            color: VXTheme.textTertiaryColor
                            font.family: VXTheme.monoFontFamily
                            font.pixelSize: 12
                        }
                        Rectangle {
                            implicitWidth: 50
                            implicitHeight: 18
                            radius: 4
                            color: VXTheme.alpha(dialog.levelColors[entry.level], 0.2)
                            Text { anchors.centerIn: parent; text: entry.levelLabel; color: dialog.levelColors[entry.level]; font.pixelSize: 10; font.bold: true }
                        }
                        TextEdit {
                            objectName: "logMessage"
                            visible: !dialog.compact
                            text: entry.message
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            color: VXTheme.textPrimaryColor
                            font.family: VXTheme.monoFontFamily
                            font.pixelSize: 12
                            Layout.fillWidth: true
                        }
                        Item { visible: dialog.compact; Layout.fillWidth: true }
                    }
                    TextEdit {
                        objectName: "logMessage"
                        visible: dialog.compact
                        text: entry.message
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
