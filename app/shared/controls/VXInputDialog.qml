import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Asks for one line of text. What it asks is given by name when it is
// created: title and label (required), hint, confirmLabel, validator,
// initialValue, message, obscureText. show() opens it with the initial value
// selected and returns a Promise of the entered text, or of null when
// cancelled. On submit the validator (a function text -> error text, or an
// object with validate(text)) runs on the current text: an error text is
// shown under the field and the dialog stays open; none closes it with the text.
VXDialog {
    id: dialog

    required title
    required property string label
    property string hint
    property string confirmLabel: qsTrId("common_confirm")
    property string cancelLabel: qsTrId("common_cancel")
    property var validator: null
    property string initialValue
    property string message
    property bool obscureText: false
    property alias text: field.text

    property bool _pending: false
    property var _resolve: null

    // result: the text, or null when cancelled.
    signal answered(var result)

    function show() {
        field.text = initialValue
        field.errorText = ""
        // Typing replaces the initial value.
        field.selectAll()
        return new Promise(resolve => {
            dialog._resolve = resolve
            dialog._pending = true
            dialog.open()
        })
    }

    function _errorFor(text) {
        if (!validator) return ""
        const error = typeof validator === "function" ? validator(text) : validator.validate(text)
        return error ? String(error) : ""
    }

    function submit() {
        if (!_pending) return
        const error = _errorFor(field.text)
        field.errorText = error
        if (error.length > 0) {
            field.forceActiveFocus()
            return
        }
        _finish(field.text)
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

    onOpened: if (!field.activeFocus) field.forceActiveFocus()
    onRejected: _finish(null)
    onClosed: _finish(null)

    Column {
        width: parent ? parent.width : implicitWidth
        spacing: 16

        VXText {
            width: parent.width
            visible: dialog.message.length > 0
            text: dialog.message
            color: VXTheme.textSecondaryColor
            wrapMode: Text.Wrap
        }

        VXTextField {
            id: field
            objectName: "inputField"
            width: parent.width
            focus: true
            label: dialog.label
            hint: dialog.hint
            obscurable: dialog.obscureText
            inputAction: VXTextField.Done
            onSubmitted: dialog.submit()
            onTextEdited: errorText = ""
        }
    }

    actions: [
        VXButton {
            objectName: "cancelButton"
            text: dialog.cancelLabel
            variant: VXButton.Ghost
            onClicked: dialog._finish(null)
        },
        VXButton {
            objectName: "confirmButton"
            text: dialog.confirmLabel
            variant: VXButton.Primary
            onClicked: dialog.submit()
        }
    ]
}
