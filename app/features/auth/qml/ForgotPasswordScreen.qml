import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Password reset by e-mail ("/forgot-password"): the warning that a web reset
// loses the encrypted vault, the e-mail form, the web reset page, the way to
// the recovery key, and the sent view.
AuthScaffold {
    id: screen
    objectName: "forgotPasswordScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property ForgotPasswordScreenWrapper wrapper
    property var params
    property var query

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(emailField.text)
    }

    AuthBackLink {
        text: qsTrId("auth_forgotPassword_backToLogin")
        onClicked: screen.wrapper.back()
    }
    VXSymbol {
        name: "lock_reset"
        size: 56
        color: VXTheme.accentColor
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_forgotPassword_title")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    VXText {
        objectName: "subtitle"
        text: screen.wrapper?.sent ? qsTrId("auth_forgotPassword_checkEmail") : qsTrId("auth_forgotPassword_enterEmail")
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    AuthNoticeBox {
        objectName: "vaultWarning"
        kind: "warning"
        title: qsTrId("auth_forgotPassword_e2eeWarningTitle")
        text: qsTrId("auth_forgotPassword_e2eeWarningBody")
        Layout.fillWidth: true
    }

    // Before sending.
    ColumnLayout {
        visible: !screen.wrapper?.sent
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
            errorKey: screen.wrapper?.fieldErrors.email ?? ""
            onSubmitted: screen.submit()
        }
        AuthPrimaryButton {
            objectName: "sendResetLinkButton"
            compact: screen.compact
            text: screen.wrapper?.busy ? qsTrId("auth_forgotPassword_sending") : qsTrId("auth_forgotPassword_sendResetLink")
            loading: !!screen.wrapper?.busy
            enabled: !screen.wrapper?.busy
            onClicked: screen.submit()
        }
        AuthOrDivider {}
        SecondaryButton {
            objectName: "resetViaWebsiteButton"
            Layout.fillWidth: true
            iconName: "open_in_new"
            text: qsTrId("auth_forgotPassword_resetViaWebsite")
            Accessible.name: text
            onClicked: screen.wrapper.openResetPage()
        }
        VXButton {
            objectName: "useRecoveryKeyButton"
            variant: VXButton.Ghost
            Layout.alignment: Qt.AlignHCenter
            iconName: "key"
            text: qsTrId("auth_forgotPassword_useRecoveryKey")
            Accessible.name: text
            onClicked: screen.wrapper.useRecoveryKey()
        }
    }

    // After sending.
    ColumnLayout {
        visible: !!screen.wrapper?.sent
        Layout.fillWidth: true
        spacing: 16
        AuthNoticeBox {
            objectName: "sentBox"
            kind: "success"
            title: qsTrId("auth_forgotPassword_emailSent")
            text: L10n.format("auth_forgotPassword_emailSentMessage", { email: screen.wrapper?.sentTo ?? "" })
            Layout.fillWidth: true
        }
        SecondaryButton {
            objectName: "openResetPageButton"
            Layout.fillWidth: true
            iconName: "open_in_new"
            text: qsTrId("auth_forgotPassword_openResetPage")
            Accessible.name: text
            onClicked: screen.wrapper.openResetPage()
        }
        AuthPrimaryButton {
            objectName: "backToLoginButton"
            compact: screen.compact
            text: qsTrId("auth_forgotPassword_backToLogin")
            onClicked: screen.wrapper.back()
        }
    }

    Component.onCompleted: emailField.forceActiveFocus()
}
