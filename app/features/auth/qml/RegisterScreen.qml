import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Create an account ("/register"): optional name, e-mail, new password and
// its confirmation; the session's error; Enter in the confirmation submits.
AuthScaffold {
    id: screen
    objectName: "registerScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property RegisterScreenWrapper wrapper
    property var params
    property var query

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(nameField.text, emailField.text, passwordField.text, confirmField.text)
    }

    AuthLogo {
        source: screen.wrapper?.logoSource ?? ""
        size: screen.compact ? 56 : 72
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_register_title")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    VXText {
        text: qsTrId("auth_register_subtitle")
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    AuthErrorBanner {
        text: screen.wrapper?.error ?? ""
        closable: true
        Layout.fillWidth: true
        onCloseRequested: screen.wrapper.clearError()
    }
    AuthTextField {
        id: nameField
        objectName: "nameField"
        label: qsTrId("auth_register_nameLabel")
        hint: qsTrId("auth_register_nameHint")
        leadingIconName: "person"
        capitalization: VXTextField.Words
        inputAction: VXTextField.Next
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
        id: passwordField
        objectName: "passwordField"
        password: true
        label: qsTrId("auth_login_passwordLabel")
        hint: qsTrId("auth_login_passwordHint")
        inputAction: VXTextField.Next
        errorKey: screen.wrapper?.fieldErrors.password ?? ""
    }
    AuthTextField {
        id: confirmField
        objectName: "confirmPasswordField"
        password: true
        label: qsTrId("auth_register_confirmPasswordLabel")
        hint: qsTrId("auth_login_passwordHint")
        errorKey: screen.wrapper?.fieldErrors.confirmation ?? ""
        onSubmitted: screen.submit()
    }
    AuthPrimaryButton {
        objectName: "createAccountButton"
        compact: screen.compact
        text: screen.wrapper?.busy ? qsTrId("auth_register_creatingAccount") : qsTrId("auth_register_createAccount")
        loading: !!screen.wrapper?.busy
        enabled: !screen.wrapper?.busy
        onClicked: screen.submit()
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 0
        VXText { text: qsTrId("auth_register_alreadyHaveAccount"); color: VXTheme.textSecondaryColor }
        VXButton {
            objectName: "signInLink"
            variant: VXButton.Ghost
            size: VXButton.Small
            text: qsTrId("auth_login_signIn")
            Accessible.name: text
            onClicked: screen.wrapper.signIn()
        }
    }

    Component.onCompleted: nameField.forceActiveFocus()
}
