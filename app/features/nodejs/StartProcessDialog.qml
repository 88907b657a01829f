import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Nodejs

// Starting a Node.js process: mode, fields, PM2 or the background. Binds to
// a StartProcessController; started() once a process started.
VXDialog {
    id: dialog
    objectName: "startProcessDialog"

    property StartProcessController form: null
    signal started()

    function openWith(controller) {
        form = controller
        open()
    }

    title: qsTrId("nodejs_startProcess")
    iconName: "play_arrow"
    preferredWidth: 500
    dismissible: false
    height: Math.min(implicitHeight, 600)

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

    ColumnLayout {
        width: parent ? parent.width : 450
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
