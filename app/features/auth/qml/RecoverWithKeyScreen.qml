import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Account recovery with the recovery key ("/recover-with-key"): e-mail, the
// key (formatted while typed), a new password and its confirmation; the
// success view shows for 2 seconds before the wrapper moves on.
AuthScaffold {
    id: screen
    objectName: "recoverWithKeyScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property RecoverWithKeyScreenWrapper wrapper
    property var params
    property var query

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(emailField.text, keyField.text, passwordField.text, confirmField.text)
    }

    AuthBackLink {
        text: qsTrId("auth_recoverWithKey_backToLogin")
        onClicked: screen.wrapper.back()
    }
    VXSymbol {
        name: "key"
        size: 56
        color: VXTheme.accentColor
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_recoverWithKey_title")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    VXText {
        text: qsTrId("auth_recoverWithKey_subtitle")
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    AuthNoticeBox {
        objectName: "successBox"
        visible: !!screen.wrapper?.succeeded
        kind: "success"
        title: qsTrId("auth_recoverWithKey_success")
        text: qsTrId("auth_recoverWithKey_successDesc")
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: !screen.wrapper?.succeeded
        Layout.fillWidth: true
        spacing: 16
        AuthErrorBanner {
            text: screen.wrapper?.error ?? ""
            Layout.fillWidth: true
        }
        AuthTextField {
            id: emailField
            objectName: "emailField"
            label: qsTrId("auth_login_emailLabel")
            hint: qsTrId("auth_login_emailHint")
            leadingIconName: "mail"
            capitalization: VXTextField.None
            autocorrect: false
            inputAction: VXTextField.Next
            errorKey: screen.wrapper?.fieldErrors.email ?? ""
        }
        AuthTextField {
            id: keyField
            objectName: "recoveryKeyField"
            label: qsTrId("auth_recoverWithKey_recoveryKeyLabel")
            hint: qsTrId("auth_recoverWithKey_recoveryKeyHint")
            leadingIconName: "key"
            mono: true
            capitalization: VXTextField.Characters
            autocorrect: false
            inputAction: VXTextField.Next
            errorKey: screen.wrapper?.fieldErrors.recoveryKey ?? ""
            onTextEdited: {
                const formatted = screen.wrapper.formatRecoveryKey(text)
                if (formatted !== text) {
                    text = formatted
                    field.cursorPosition = formatted.length
                }
            }
        }
        AuthTextField {
            id: passwordField
            objectName: "passwordField"
            password: true
            label: qsTrId("auth_recoverWithKey_newPasswordLabel")
            hint: qsTrId("auth_login_passwordHint")
            inputAction: VXTextField.Next
            errorKey: screen.wrapper?.fieldErrors.password ?? ""
        }
        AuthTextField {
            id: confirmField
            objectName: "confirmPasswordField"
            password: true
            label: qsTrId("auth_recoverWithKey_confirmPasswordLabel")
            hint: qsTrId("auth_login_passwordHint")
            errorKey: screen.wrapper?.fieldErrors.confirmation ?? ""
            onSubmitted: screen.submit()
        }
        AuthPrimaryButton {
            objectName: "recoverButton"
            compact: screen.compact
            text: screen.wrapper?.busy ? qsTrId("auth_recoverWithKey_recovering") : qsTrId("auth_recoverWithKey_submit")
            loading: !!screen.wrapper?.busy
            enabled: !screen.wrapper?.busy
            onClicked: screen.submit()
        }
    }

    Component.onCompleted: emailField.forceActiveFocus()
}
