import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The text preview: the file read-only and coloured, its line count, copy,
// download and "Edit file". A modal dialog over 85 % of a wide window, a
// page over the whole of a compact one; a click beside it does not close it.
// show() opens it; answered(true) once it has closed.
T.Popup {
    id: dialog
    objectName: "textPreviewDialog"

    required property string fileName
    required property string content
    property double fileSize: -1
    property string language
    required property QtObject actions

    signal answered(var result)

    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    readonly property alias lineCount: code.lineCount
    property bool _finished: false
    // "Content copied to clipboard" is showing.
    property bool copied: false

    function show() { open() }

    function _finish() {
        if (_finished) return
        _finished = true
        close()
        answered(true)
    }

    function edit() {
        _finish()
        actions.edit()
    }

    function copy() {
        actions.copyToClipboard(content)
        copied = true
        copiedTimer.restart()
    }

    parent: T.Overlay.overlay
    x: compact || !parent ? 0 : Math.round((parent.width - width) / 2)
    y: compact || !parent ? 0 : Math.round((parent.height - height) / 2)
    width: parent ? (compact ? parent.width : Math.round(parent.width * 0.85)) : 600
    height: parent ? (compact ? parent.height : Math.round(parent.height * 0.85)) : 400
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
    font: VXTheme.bodyFont

    T.Overlay.modal: Rectangle { color: VXTheme.scrimColor }

    background: Rectangle {
        color: dialog.compact ? VXTheme.canvasColor : VXTheme.dialogColor
        radius: dialog.compact ? 0 : VXSpacing.borderRadiusLg
        border.width: dialog.compact ? 0 : 1
        border.color: VXTheme.borderColor
    }

    onClosed: _finish()

    Timer {
        id: copiedTimer
        interval: 2000
        onTriggered: dialog.copied = false
    }

    Shortcut { sequences: [StandardKey.ZoomIn, "Ctrl+="]; enabled: dialog.opened; onActivated: code.zoom = Math.min(3, code.zoom * 1.1) }
    Shortcut { sequence: StandardKey.ZoomOut; enabled: dialog.opened; onActivated: code.zoom = Math.max(0.5, code.zoom / 1.1) }
    Shortcut { sequence: "Ctrl+0"; enabled: dialog.opened; onActivated: code.zoom = 1 }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: dialog.compact ? 8 : 16
            spacing: 8

            VXIconButton {
                visible: dialog.compact
                objectName: "previewCloseButton"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog._finish()
            }
            VXIcon {
                visible: !dialog.compact
                name: "description"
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
                    visible: dialog.fileSize >= 0
                    text: dialog.fileSize >= 0 && ByteFormat.language.length >= 0 ? ByteFormat.size(dialog.fileSize) : ""
                    textStyle: "labelSmall"
                    color: VXTheme.textSecondaryColor
                }
            }
            VXButton {
                visible: dialog.actions.canEdit && !dialog.compact
                objectName: "previewEditButton"
                variant: VXButton.Ghost
                iconName: "edit"
                text: qsTrId("preview_editFile")
                onClicked: dialog.edit()
            }
            VXIconButton {
                visible: dialog.actions.canEdit && dialog.compact
                objectName: "previewEditIcon"
                iconName: "edit"
                toolTip: qsTrId("preview_editFile")
                onClicked: dialog.edit()
            }
            VXIconButton {
                visible: dialog.actions.canDownload
                objectName: "previewDownloadButton"
                iconName: "download"
                toolTip: qsTrId("common_download")
                onClicked: dialog.actions.download()
            }
            VXIconButton {
                visible: dialog.compact
                objectName: "previewCopyIcon"
                iconName: "content_copy"
                toolTip: qsTrId("common_copy")
                onClicked: dialog.copy()
            }
            VXIconButton {
                visible: !dialog.compact
                objectName: "previewCloseIcon"
                iconName: "close"
                toolTip: qsTrId("common_close")
                onClicked: dialog._finish()
            }
        }

        CodeView {
            id: code
            objectName: "previewCode"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: dialog.compact ? 0 : 16
            Layout.rightMargin: dialog.compact ? 0 : 16
            readOnly: true
            text: dialog.content
            language: dialog.language
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: dialog.compact ? 8 : 16
            spacing: 12

            VXText {
                objectName: "previewLineCount"
                text: L10n.format("editor_linesCount", { count: code.lineCount })
                textStyle: "labelMedium"
                color: VXTheme.textSecondaryColor
            }
            VXText {
                objectName: "previewCopiedMessage"
                Layout.fillWidth: true
                text: dialog.copied ? qsTrId("preview_contentCopied") : ""
                textStyle: "labelMedium"
                color: VXTheme.successColor
                elide: Text.ElideRight
            }
            VXButton {
                visible: !dialog.compact
                objectName: "previewCopyButton"
                variant: VXButton.Secondary
                text: qsTrId("common_copy")
                onClicked: dialog.copy()
            }
            VXButton {
                visible: !dialog.compact
                objectName: "previewCloseButtonFooter"
                variant: VXButton.Primary
                text: qsTrId("common_close")
                onClicked: dialog._finish()
            }
        }
    }
}
