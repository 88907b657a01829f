import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The image preview: the picture in a pan-and-zoom area, its size in pixels
// and bytes, download. A dialog of at most 90 % of a wide window over a black
// backdrop (a click beside it closes it), a black page over the whole of a
// compact one. Keys: Escape closes, "=" or "+" zooms in, "-" out, "0" resets.
// `actions` decodes the bytes (QmlPreviewPresenter). show() opens it;
// answered(true) once it has closed.
T.Popup {
    id: dialog
    objectName: "imagePreviewDialog"

    required property string fileName
    property double fileSize: -1
    required property QtObject actions

    signal answered(var result)

    readonly property bool compact: parent ? WindowSizeClasses.isCompact(parent.width) : false
    readonly property real minScale: compact ? 1 : 0.1
    readonly property real maxScale: compact ? 8 : 10
    property real zoomScale: 1
    readonly property string percentText: Math.trunc(zoomScale * 100) + "%"
    readonly property bool loading: actions.imageLoading
    readonly property string error: actions.imageError
    readonly property string subtitle: {
        const parts = []
        if (!loading && error.length === 0 && picture.sourceWidth > 0)
            parts.push(picture.sourceWidth + " × " + picture.sourceHeight)
        if (fileSize >= 0 && ByteFormat.language.length >= 0) parts.push(ByteFormat.size(fileSize))
        return parts.join(" • ")
    }
    property bool _finished: false

    function show() { open() }

    function _finish() {
        if (_finished) return
        _finished = true
        close()
        answered(true)
    }

    // A pure scale: any panning is undone.
    function setScale(value) {
        zoomScale = Math.max(minScale, Math.min(maxScale, value))
        area.centre()
    }
    function zoomIn() { setScale(zoomScale * 1.25) }
    function zoomOut() { setScale(zoomScale / 1.25) }
    function resetZoom() { setScale(1) }

    parent: T.Overlay.overlay
    x: compact || !parent ? 0 : Math.round((parent.width - width) / 2)
    y: compact || !parent ? 0 : Math.round((parent.height - height) / 2)
    width: parent ? (compact ? parent.width : Math.round(parent.width * 0.9)) : 600
    height: parent ? (compact ? parent.height : Math.round(parent.height * 0.9)) : 400
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    font: VXTheme.bodyFont

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.87) }

    background: Rectangle {
        color: dialog.compact ? "black" : VXTheme.dialogColor
        radius: dialog.compact ? 0 : VXSpacing.borderRadiusLg
        border.width: dialog.compact ? 0 : 1
        border.color: VXTheme.borderColor
    }

    onClosed: _finish()

    Shortcut { sequences: ["=", "+"]; enabled: dialog.opened; onActivated: dialog.zoomIn() }
    Shortcut { sequence: "-"; enabled: dialog.opened; onActivated: dialog.zoomOut() }
    Shortcut { sequence: "0"; enabled: dialog.opened; onActivated: dialog.resetZoom() }

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + (dialog.compact ? 16 : 32)
            color: dialog.compact ? "white" : "transparent"
            radius: dialog.compact ? 0 : VXSpacing.borderRadiusLg

            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: dialog.compact ? 8 : 16
                spacing: 8

                VXIconButton {
                    visible: dialog.compact
                    objectName: "imageCloseButton"
                    iconName: "close"
                    toolTip: qsTrId("common_close")
                    onClicked: dialog._finish()
                }
                VXIcon {
                    visible: !dialog.compact
                    name: "image"
                    size: VXIcon.Small
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    VXText {
                        Layout.fillWidth: true
                        text: dialog.fileName
                        textStyle: "titleMedium"
                        color: dialog.compact ? "black" : VXTheme.textPrimaryColor
                        elide: Text.ElideMiddle
                    }
                    VXText {
                        objectName: "imageSubtitle"
                        visible: text.length > 0
                        text: dialog.subtitle
                        textStyle: "labelSmall"
                        color: dialog.compact ? "#555555" : VXTheme.textSecondaryColor
                    }
                }
                VXIconButton {
                    visible: dialog.actions.canDownload
                    objectName: "imageDownloadButton"
                    iconName: "download"
                    toolTip: qsTrId("common_download")
                    onClicked: dialog.actions.download()
                }
                VXIconButton {
                    visible: !dialog.compact
                    objectName: "imageCloseIcon"
                    iconName: "close"
                    toolTip: qsTrId("common_close")
                    onClicked: dialog._finish()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 300

            Flickable {
                id: area
                objectName: "imageArea"
                anchors.fill: parent
                anchors.margins: dialog.compact ? 0 : 16
                clip: true
                visible: !dialog.loading && dialog.error.length === 0
                // The picture fits the area at scale 1.
                readonly property real fit: picture.sourceWidth > 0
                    ? Math.min(1, width / picture.sourceWidth, height / picture.sourceHeight) : 1
                contentWidth: Math.max(width, picture.width)
                contentHeight: Math.max(height, picture.height)
                boundsBehavior: Flickable.StopAtBounds

                function centre() {
                    contentX = Math.max(0, (contentWidth - width) / 2)
                    contentY = Math.max(0, (contentHeight - height) / 2)
                }

                PreviewImage {
                    id: picture
                    objectName: "previewImage"
                    image: dialog.actions.image
                    width: sourceWidth * area.fit * dialog.zoomScale
                    height: sourceHeight * area.fit * dialog.zoomScale
                    x: Math.max(0, (area.width - width) / 2)
                    y: Math.max(0, (area.height - height) / 2)
                }

                WheelHandler {
                    acceptedModifiers: Qt.NoModifier
                    onWheel: event => {
                        if (event.angleDelta.y > 0) dialog.zoomIn()
                        else if (event.angleDelta.y < 0) dialog.zoomOut()
                    }
                }
                TapHandler {
                    enabled: dialog.compact
                    onDoubleTapped: (eventPoint, button) => {
                        if (dialog.zoomScale > 1.01) { dialog.resetZoom(); return }
                        const p = eventPoint.position
                        dialog.zoomScale = 2.5
                        area.contentX = Math.max(0, Math.min(area.contentWidth - area.width, p.x * 2.5 - area.width / 2))
                        area.contentY = Math.max(0, Math.min(area.contentHeight - area.height, p.y * 2.5 - area.height / 2))
                    }
                }
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: dialog.loading
                spacing: 12
                VXSpinner { Layout.alignment: Qt.AlignHCenter; size: 32 }
                VXText {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTrId("preview_loadingFile")
                    color: dialog.compact ? "white" : VXTheme.textSecondaryColor
                }
            }

            ColumnLayout {
                objectName: "imageError"
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                visible: !dialog.loading && dialog.error.length > 0
                spacing: 8
                VXSymbol {
                    Layout.alignment: Qt.AlignHCenter
                    name: "broken_image"
                    size: 64
                    color: VXTheme.errorColor
                }
                VXText {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTrId("preview_failedToLoad")
                    textStyle: "titleMedium"
                    color: dialog.compact ? "white" : VXTheme.textPrimaryColor
                }
                VXText {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: dialog.error
                    color: dialog.compact ? "#cccccc" : VXTheme.textSecondaryColor
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: dialog.compact ? 8 : 16
            spacing: 8

            VXIconButton {
                objectName: "zoomOutButton"
                iconName: "zoom_out"
                iconColor: dialog.compact ? "white" : VXTheme.textSecondaryColor
                toolTip: qsTrId("preview_zoomOut")
                enabled: dialog.zoomScale > dialog.minScale
                onClicked: dialog.zoomOut()
            }
            VXText {
                objectName: "zoomPercent"
                text: dialog.percentText
                textStyle: "labelMedium"
                color: dialog.compact ? "white" : VXTheme.textPrimaryColor
                Layout.minimumWidth: 44
                horizontalAlignment: Text.AlignHCenter
            }
            VXIconButton {
                objectName: "zoomInButton"
                iconName: "zoom_in"
                iconColor: dialog.compact ? "white" : VXTheme.textSecondaryColor
                toolTip: qsTrId("preview_zoomIn")
                enabled: dialog.zoomScale < dialog.maxScale
                onClicked: dialog.zoomIn()
            }
            VXIconButton {
                objectName: "zoomResetButton"
                iconName: "fit_screen"
                iconColor: dialog.compact ? "white" : VXTheme.textSecondaryColor
                toolTip: qsTrId("preview_resetZoom")
                onClicked: dialog.resetZoom()
            }
            VXText {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: dialog.compact ? qsTrId("preview_pinchHint") : qsTrId("preview_zoomHint")
                textStyle: "labelSmall"
                color: dialog.compact ? "#cccccc" : VXTheme.textTertiaryColor
                elide: Text.ElideRight
            }
        }
    }
}
