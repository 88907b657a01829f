import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Sign in ("/login"): e-mail and password, the session's error, links to the
// password reset and to registration. Enter in the password field signs in
// unless a sign-in is running.
AuthScaffold {
    id: screen
    objectName: "loginScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property LoginScreenWrapper wrapper
    property var params
    property var query

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(emailField.text, passwordField.text)
    }

    AuthLogo {
        source: screen.wrapper?.logoSource ?? ""
        size: screen.compact ? 56 : 72
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_login_title")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    VXText {
        text: qsTrId("auth_login_subtitle")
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
        errorKey: screen.wrapper?.fieldErrors.password ?? ""
        onSubmitted: screen.submit()
    }
    VXButton {
        objectName: "forgotPasswordLink"
        variant: VXButton.Ghost
        size: VXButton.Small
        text: qsTrId("auth_login_forgotPassword")
        Accessible.name: text
        Layout.alignment: Qt.AlignRight
        onClicked: screen.wrapper.forgotPassword()
    }
    AuthPrimaryButton {
        objectName: "signInButton"
        compact: screen.compact
        text: screen.wrapper?.busy ? qsTrId("auth_login_signingIn") : qsTrId("auth_login_signIn")
        loading: !!screen.wrapper?.busy
        enabled: !screen.wrapper?.busy
        onClicked: screen.submit()
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 0
        VXText { text: qsTrId("auth_login_noAccount"); color: VXTheme.textSecondaryColor }
        VXButton {
            objectName: "signUpLink"
            variant: VXButton.Ghost
            size: VXButton.Small
            text: qsTrId("auth_login_signUp")
            Accessible.name: text
            onClicked: screen.wrapper.signUp()
        }
    }

    Component.onCompleted: emailField.forceActiveFocus()
}
