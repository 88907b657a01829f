import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The code editor: a modal dialog over 85 % of a wide window, a page over
// the whole of a compact one. Saving goes through `actions.save(text)`
// (QmlPreviewPresenter), which answers with saveFinished(saved, error); the
// editor stays open whatever the outcome. Closing with unsaved changes asks
// first. show() opens it; answered(true) once it has closed.
T.Popup {
    id: dialog
    objectName: "codeEditorDialog"

    required property string fileName
    required property string initialText
    property string language
    required property QtObject actions

    signal answered(var result)

    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    property bool saving: false
    // The text the server has, as far as this editor knows.
    property string savedText: initialText
    readonly property bool modified: _text !== savedText
    readonly property alias lineCount: code.lineCount
    readonly property alias zoom: code.zoom
    // The transient message under the editor ("File saved successfully").
    property string message
    property bool messageIsError: false

    property string _text: initialText
    property string _savingText
    property bool _finished: false

    function show() { open() }

    function save() {
        if (!modified || saving) return
        saving = true
        _savingText = code.text
        actions.save(_savingText)
    }

    function requestClose() {
        if (!modified) { _finish(); return }
        discardQuestion.show().then(discard => { if (discard) dialog._finish() })
    }

    function zoomBy(factor) { code.zoom = Math.max(0.5, Math.min(3, code.zoom * factor)) }

    function _finish() {
        if (_finished) return
        _finished = true
        close()
        answered(true)
    }

    function _showMessage(text, isError) {
        message = text
        messageIsError = isError
        messageTimer.restart()
    }

    parent: T.Overlay.overlay
    x: compact || !parent ? 0 : Math.round((parent.width - width) / 2)
    y: compact || !parent ? 0 : Math.round((parent.height - height) / 2)
    width: parent ? (compact ? parent.width : Math.round(parent.width * 0.85)) : 600
    height: parent ? (compact ? parent.height : Math.round(parent.height * 0.85)) : 400
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 0
    font: VXTheme.bodyFont

    T.Overlay.modal: Rectangle { color: VXTheme.scrimColor }

    background: Rectangle {
        color: dialog.compact ? VXTheme.canvasColor : VXTheme.dialogColor
        radius: dialog.compact ? 0 : VXSpacing.borderRadiusLg
        border.width: dialog.compact ? 0 : 1
        border.color: VXTheme.borderColor
    }

    onOpened: code.textEdit.forceActiveFocus()
    // The document may hold the text slightly differently (a lone "\r" is a
    // line break there): what it shows is the unmodified state.
    Component.onCompleted: {
        savedText = code.text
        _text = code.text
    }

    Connections {
        target: dialog.actions
        function onSaveFinished(saved, error) {
            dialog.saving = false
            if (error.length > 0) {
                dialog._showMessage(L10n.format("editor_errorSavingFile", { error: error }), true)
            } else if (saved) {
                dialog.savedText = dialog._savingText
                dialog._showMessage(qsTrId("editor_fileSavedSuccess"), false)
            }
        }
    }

    Timer {
        id: messageTimer
        interval: 4000
        onTriggered: dialog.message = ""
    }

    Shortcut { sequence: StandardKey.Save; enabled: dialog.opened; onActivated: dialog.save() }
    Shortcut { sequences: [StandardKey.ZoomIn, "Ctrl+="]; enabled: dialog.opened; onActivated: dialog.zoomBy(1.1) }
    Shortcut { sequence: StandardKey.ZoomOut; enabled: dialog.opened; onActivated: dialog.zoomBy(1 / 1.1) }
    Shortcut { sequence: "Ctrl+0"; enabled: dialog.opened; onActivated: code.zoom = 1 }
    Shortcut { sequence: "Escape"; enabled: dialog.opened && !discardQuestion.visible; onActivated: dialog.requestClose() }

    VXConfirmDialog {
        id: discardQuestion
        objectName: "discardQuestion"
        iconName: "warning"
        title: qsTrId("editor_unsavedChanges")
        message: qsTrId("editor_unsavedChangesMessage")
        confirmLabel: qsTrId("editor_discard")
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header: code icon, name, "Modified", close (wide); close, name over
        // "Modified", Save (compact).
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: dialog.compact ? 8 : 16
            spacing: 12

            VXIconButton {
                visible: dialog.compact
                objectName: "editorCloseButton"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog.requestClose()
            }
            VXIcon {
                visible: !dialog.compact
                name: "code"
                size: VXIcon.Small
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                VXText {
                    Layout.fillWidth: true
                    text: dialog.fileName
                    textStyle: "titleMedium"
                    elide: Text.ElideMiddle
                }
                VXText {
                    visible: dialog.compact && dialog.modified
                    text: qsTrId("editor_modified")
                    textStyle: "labelSmall"
                    color: VXTheme.warningColor
                }
            }
            Rectangle {
                objectName: "modifiedBadge"
                visible: !dialog.compact && dialog.modified
                radius: height / 2
                color: VXTheme.warningContainerColor
                implicitWidth: badgeText.implicitWidth + 16
                implicitHeight: badgeText.implicitHeight + 6
                VXText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: qsTrId("editor_modified")
                    textStyle: "labelSmall"
                    color: VXTheme.warningContainerTextColor
                }
            }
            VXButton {
                visible: dialog.compact
                objectName: "editorSaveAction"
                variant: VXButton.Ghost
                text: qsTrId("editor_save")
                loading: dialog.saving
                enabled: dialog.modified && !dialog.saving
                onClicked: dialog.save()
            }
            VXIconButton {
                visible: !dialog.compact
                objectName: "editorCloseIcon"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog.requestClose()
            }
        }

        CodeView {
            id: code
            objectName: "editorCode"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: dialog.compact ? 0 : 16
            Layout.rightMargin: dialog.compact ? 0 : 16
            text: dialog.initialText
            language: dialog.language
            onTextChanged: dialog._text = text
        }

        // Footer: lines, the message, Close and Save (wide); lines and the message (compact).
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: dialog.compact ? 8 : 16
            spacing: 12

            VXText {
                objectName: "editorLineCount"
                text: L10n.format("editor_linesCount", { count: code.lineCount })
                textStyle: "labelMedium"
                color: VXTheme.textSecondaryColor
            }
            VXText {
                objectName: "editorMessage"
                Layout.fillWidth: true
                text: dialog.message
                textStyle: "labelMedium"
                color: dialog.messageIsError ? VXTheme.errorColor : VXTheme.successColor
                elide: Text.ElideRight
            }
            VXButton {
                visible: !dialog.compact
                objectName: "editorCloseButtonFooter"
                variant: VXButton.Ghost
                text: qsTrId("common_close")
                onClicked: dialog.requestClose()
            }
            VXButton {
                visible: !dialog.compact
                objectName: "editorSaveButton"
                variant: VXButton.Primary
                iconName: dialog.saving ? "" : "save"
                text: dialog.saving ? qsTrId("editor_saving") : qsTrId("editor_save")
                loading: dialog.saving
                enabled: dialog.modified && !dialog.saving
                onClicked: dialog.save()
            }
        }
    }
}
