import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Asks a question with several answers. Given by name when it is created:
// title (required), buttons (texts, left to right), filledIndex (the one
// filled button, -1 for none), danger (the filled one drawn red), iconName,
// message, styledMessage. show() opens it and returns a Promise of the pressed button's
// index, or of null when dismissed; answered(result) reports the same, once.
VXDialog {
    id: dialog

    required title
    property string message
    property var buttons: []
    property int filledIndex: -1
    property bool danger: false
    // The message is styled text (bold, italics, line breaks) instead of plain text.
    property bool styledMessage: false

    property bool _pending: false
    property var _resolve: null

    signal answered(var result)

    iconColor: danger ? VXTheme.errorColor : VXTheme.accentColor

    function show() {
        return new Promise(resolve => {
            dialog._resolve = resolve
            dialog._pending = true
            dialog.open()
        })
    }

    function _finish(result) {
        if (!_pending) return
        _pending = false
        const resolve = _resolve
        _resolve = null
        if (visible) close()
        answered(result)
        if (resolve) resolve(result)
    }

    onOpened: {
        const filled = buttonRepeater.itemAt(filledIndex)
        if (filled) filled.forceActiveFocus()
    }
    onRejected: _finish(null)
    onClosed: _finish(null)

    VXText {
        width: parent ? parent.width : implicitWidth
        text: dialog.message
        textFormat: dialog.styledMessage ? Text.StyledText : Text.PlainText
        textStyle: "bodyMedium"
        color: VXTheme.textSecondaryColor
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
    }

    actions: [
        RowLayout {
            spacing: 8
            Repeater {
                id: buttonRepeater
                model: dialog.buttons
                VXButton {
                    required property int index
                    required property string modelData
                    objectName: "choiceButton" + index
                    text: modelData
                    variant: index === dialog.filledIndex ? (dialog.danger ? VXButton.Danger : VXButton.Primary)
                                                          : VXButton.Ghost
                    onClicked: dialog._finish(index)
                }
            }
        }
    ]
}
