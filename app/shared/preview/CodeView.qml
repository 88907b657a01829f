import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Monospaced text with a gutter of line numbers, coloured in `language`
// (JetBrains Mono 13 px at zoom 1, line height 1.5). The preview shows it
// read-only; the editor edits it.
Item {
    id: view

    property alias text: edit.text
    property string language
    property bool readOnly: false
    // Font size factor (the zoom keys change it).
    property real zoom: 1
    readonly property alias textEdit: edit
    readonly property int lineCount: edit.lineCount
    readonly property alias highlighted: highlighter.active

    // Applies the line height again after `text` was replaced from outside.
    function textReplaced() { highlighter.applyLineHeight() }

    readonly property real _lineHeight: edit.lineCount > 0 ? edit.contentHeight / edit.lineCount : 20
    readonly property int _digits: Math.max(2, String(edit.lineCount).length)

    Rectangle {
        anchors.fill: parent
        color: VXTheme.inputColor
        border.width: 1
        border.color: VXTheme.borderColor
        radius: VXSpacing.borderRadiusMd
    }

    Rectangle {
        id: gutter
        objectName: "lineNumberGutter"
        x: 1
        y: 1
        width: Math.ceil(digitMetrics.advanceWidth * view._digits) + 24
        height: parent.height - 2
        color: VXTheme.surfaceColor
        radius: VXSpacing.borderRadiusMd
        clip: true

        TextMetrics {
            id: digitMetrics
            font: edit.font
            text: "0"
        }

        Repeater {
            model: Math.ceil(gutter.height / view._lineHeight) + 2
            Text {
                required property int index
                readonly property int line: Math.floor(Math.max(0, flick.contentY - edit.y) / view._lineHeight) + index
                visible: line < edit.lineCount
                x: 8
                width: gutter.width - 16
                y: edit.y + line * view._lineHeight - flick.contentY
                height: view._lineHeight
                text: line + 1
                font: edit.font
                color: VXTheme.textTertiaryColor
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
            }
        }
        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: VXTheme.dividerColor
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.leftMargin: gutter.width + 1
        anchors.margins: 1
        clip: true
        contentWidth: edit.x + edit.width + 12
        contentHeight: edit.y + edit.contentHeight + 12
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

        // Keeps the cursor in view while typing and moving with the keys.
        function ensureVisible(r) {
            if (contentX >= r.x + edit.x) contentX = Math.max(0, r.x + edit.x - 8)
            else if (contentX + width <= r.x + edit.x + r.width) contentX = r.x + edit.x + r.width - width + 8
            if (contentY >= r.y + edit.y) contentY = Math.max(0, r.y + edit.y)
            else if (contentY + height <= r.y + edit.y + r.height) contentY = r.y + edit.y + r.height - height
        }

        TextEdit {
            id: edit
            objectName: "codeText"
            x: 8
            y: 8
            width: Math.max(flick.width - 20, contentWidth)
            font.family: VXFonts.monoFamily
            font.pixelSize: Math.round(13 * view.zoom)
            color: VXTheme.textPrimaryColor
            selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.3)
            selectedTextColor: VXTheme.textPrimaryColor
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.NoWrap
            readOnly: view.readOnly
            selectByMouse: true
            persistentSelection: true
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            tabStopDistance: digitMetrics.advanceWidth * 4
            focus: true
            onCursorRectangleChanged: if (activeFocus) flick.ensureVisible(cursorRectangle)
        }
    }

    CodeHighlighter {
        id: highlighter
        document: edit.textDocument
        language: view.language
        dark: VXTheme.isDarkMode
        lineHeight: 1.5
    }
}
