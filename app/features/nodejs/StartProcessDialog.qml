import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Nodejs

// Starting a Node.js process: mode, fields, PM2 or the background. Binds to
// a StartProcessController; started() once a process started. A dialog in
// wide windows, a page over the whole of a compact one.
VXDialog {
    id: dialog
    objectName: "startProcessDialog"

    property StartProcessController form: null
    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    signal started()

    function openWith(controller) {
        form = controller
        open()
    }

    title: qsTrId("nodejs_startProcess")
    iconName: "play_arrow"
    preferredWidth: 500
    dismissible: false
    width: !parent ? preferredWidth : compact ? parent.width : Math.min(preferredWidth, parent.width - 32)
    height: !parent ? Math.min(implicitHeight, 600) : compact ? parent.height : Math.min(implicitHeight, 600, parent.height - 32)
    padding: compact ? 16 : 24
    topPadding: compact ? 16 : 12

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

    // An app bar in compact windows, the dialog's title row otherwise; both
    // with a close button.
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
                anchors.rightMargin: 16
                spacing: 8
                VXIconButton {
                    objectName: "startCloseButton"
                    iconName: "close"
                    toolTip: qsTrId("common_close")
                    onClicked: dialog.close()
                }
                VXText {
                    objectName: "startAppBarTitle"
                    text: dialog.title
                    textStyle: "titleLarge"
                    elide: Text.ElideRight
                    Layout.fillWidth: true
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
            anchors.rightMargin: 16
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
            VXIconButton {
                objectName: "startCloseButton"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog.close()
            }
        }
    }

    Connections {
        target: dialog.form
        function onFinished(ok) {
            dialog.close()
            if (ok) dialog.started()
        }
    }
    onClosed: if (form) { form.destroy(); form = null }

    actions: [
        VXButton {
            objectName: "cancelButton"
            text: qsTrId("common_cancel")
            variant: VXButton.Secondary
            onClicked: dialog.close()
        },
        VXButton {
            objectName: "confirmStartButton"
            text: dialog.form && dialog.form.starting ? qsTrId("nodejs_starting") : qsTrId("nodejs_startProcess")
            iconName: "play_arrow"
            enabled: dialog.form && !dialog.form.starting
            onClicked: dialog.form.start()
        }
    ]

    // Scrolls when the fields are taller than the room left.
    Flickable {
        id: fields
        width: parent ? parent.width : 450
        height: parent ? parent.height : implicitHeight
        implicitWidth: 450
        implicitHeight: column.implicitHeight
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: fields.width
            spacing: 12
            visible: dialog.form !== null

            VXText { text: qsTrId("nodejs_startMode"); textStyle: "labelLarge" }
            RowLayout {
                spacing: 8
                Repeater {
                    model: [qsTrId("nodejs_modeNpmStart"), qsTrId("nodejs_modeNpmScript"), qsTrId("nodejs_modeNodeScript")]
                    delegate: VXButton {
                        required property int index
                        required property string modelData
                        objectName: "modeChip" + index
                        text: modelData
                        size: VXButton.Small
                        variant: dialog.form && dialog.form.mode === index ? VXButton.Primary : VXButton.Secondary
                        onClicked: dialog.form.mode = index
                    }
                }
            }
            VXText {
                text: dialog.form ? dialog.form.modeDescription : ""
                color: VXTheme.textSecondaryColor
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            VXTextField {
                objectName: "scriptPathField"
                visible: dialog.form && dialog.form.mode === StartProcessController.NodeScript
                Layout.fillWidth: true
                label: qsTrId("nodejs_scriptPath")
                hint: qsTrId("nodejs_scriptPathHint")
                helperText: qsTrId("nodejs_scriptPathHelper")
                errorText: dialog.form ? dialog.form.scriptPathError : ""
                mono: true
                onTextEdited: dialog.form.scriptPath = text
            }
            VXTextField {
                objectName: "workingDirectoryField"
                Layout.fillWidth: true
                label: qsTrId("nodejs_workingDirectory")
                hint: qsTrId("nodejs_workingDirHint")
                helperText: dialog.form && dialog.form.workingDirectoryRequired ? qsTrId("nodejs_workingDirHelper") : qsTrId("nodejs_workingDirOptional")
                errorText: dialog.form ? dialog.form.workingDirectoryError : ""
                mono: true
                onTextEdited: dialog.form.workingDirectory = text
            }
            VXTextField {
                objectName: "scriptNameField"
                visible: dialog.form && dialog.form.mode === StartProcessController.NpmScript
                Layout.fillWidth: true
                label: qsTrId("nodejs_scriptName")
                hint: qsTrId("nodejs_scriptNameHint")
                helperText: qsTrId("nodejs_scriptNameHelper")
                errorText: dialog.form ? dialog.form.scriptNameError : ""
                mono: true
                onTextEdited: dialog.form.scriptName = text
            }

            RowLayout {
                visible: dialog.form && dialog.form.pm2Available
                Layout.fillWidth: true
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    VXText { text: qsTrId("nodejs_usePm2"); textStyle: "labelLarge" }
                    VXText { text: qsTrId("nodejs_pm2Description"); color: VXTheme.textSecondaryColor; wrapMode: Text.Wrap; Layout.fillWidth: true }
                }
                VXSwitch {
                    objectName: "usePm2Switch"
                    // Without a label the switch is just its indicator.
                    implicitWidth: leftPadding + indicator.implicitWidth + rightPadding
                    checked: dialog.form ? dialog.form.usePm2 : false
                    onToggled: dialog.form.usePm2 = checked
                }
            }

            VXTextField {
                objectName: "processNameField"
                visible: dialog.form && dialog.form.withPm2
                Layout.fillWidth: true
                label: qsTrId("nodejs_processName")
                hint: qsTrId("nodejs_processNameHint")
                helperText: qsTrId("nodejs_processNameHelper")
                onTextEdited: dialog.form.processName = text
            }
            VXTextField {
                objectName: "logFileField"
                visible: dialog.form && !dialog.form.withPm2
                Layout.fillWidth: true
                label: qsTrId("nodejs_logFile")
                hint: qsTrId("nodejs_logFileHint")
                helperText: qsTrId("nodejs_logFileHelper")
                onTextEdited: dialog.form.logFile = text
            }

            Rectangle {
                objectName: "startError"
                visible: dialog.form && dialog.form.errorText.length > 0
                Layout.fillWidth: true
                implicitHeight: startErrorText.implicitHeight + 16
                radius: 6
                color: VXTheme.errorContainerColor
                VXText {
                    id: startErrorText
                    anchors.fill: parent
                    anchors.margins: 8
                    text: dialog.form ? dialog.form.errorText : ""
                    color: VXTheme.errorContainerTextColor
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
