import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Asks the user to confirm a (usually destructive) action. What it asks is
// given by name when it is created: title (required), iconName, message,
// confirmLabel. show() opens it and returns a Promise of true when confirmed,
// false when cancelled, closed with Escape or dismissed. answered(result)
// reports the same outcome, once per show().
VXDialog {
    id: dialog

    required title
    property string message
    property string confirmLabel: qsTrId("common_confirm")
    property string cancelLabel: qsTrId("common_cancel")

    property bool _pending: false
    property var _resolve: null

    signal answered(var result)

    iconColor: VXTheme.errorColor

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

    onOpened: if (!confirmButton.activeFocus) confirmButton.forceActiveFocus()
    onRejected: _finish(false)
    onClosed: _finish(false)

    VXText {
        width: parent ? parent.width : implicitWidth
        text: dialog.message
        textStyle: "bodyMedium"
        color: VXTheme.textSecondaryColor
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignTop
    }

    actions: [
        VXButton {
            objectName: "cancelButton"
            text: dialog.cancelLabel
            variant: VXButton.Ghost
            onClicked: dialog._finish(false)
        },
        VXButton {
            id: confirmButton
            objectName: "confirmButton"
            focus: true
            text: dialog.confirmLabel
            variant: VXButton.Danger
            onClicked: dialog._finish(true)
        }
    ]
}
