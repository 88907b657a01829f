import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Change the account password ("/change-password"): current password, new
// password and its confirmation; the vault is re-secured with the new one.
AuthScaffold {
    id: screen
    objectName: "changePasswordScreen"

    // Gone (null) while the page is still leaving: the router drops it first.
    required property ChangePasswordScreenWrapper wrapper
    property var params
    property var query

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(currentField.text, passwordField.text, confirmField.text)
    }

    AuthBackLink {
        text: qsTrId("common_back")
        onClicked: screen.wrapper.back()
    }
    VXSymbol {
        name: "lock"
        size: 56
        color: VXTheme.accentColor
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_changePassword_title")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
    }
    VXText {
        objectName: "subtitle"
        text: screen.wrapper?.succeeded ? qsTrId("auth_changePassword_successDesc") : qsTrId("auth_changePassword_subtitle")
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ColumnLayout {
        visible: !!screen.wrapper?.succeeded
        Layout.fillWidth: true
        spacing: 16
        AuthNoticeBox {
            objectName: "successBox"
            kind: "success"
            title: qsTrId("auth_changePassword_success")
            Layout.fillWidth: true
        }
        AuthPrimaryButton {
            id: doneButton
            objectName: "doneButton"
            compact: screen.compact
            text: qsTrId("common_back")
            onClicked: screen.wrapper.back()
        }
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
            id: currentField
            objectName: "currentPasswordField"
            password: true
            label: qsTrId("auth_changePassword_currentPassword")
            hint: qsTrId("auth_login_passwordHint")
            inputAction: VXTextField.Next
            errorKey: screen.wrapper?.fieldErrors.currentPassword ?? ""
        }
        AuthTextField {
            id: passwordField
            objectName: "passwordField"
            password: true
            label: qsTrId("auth_changePassword_newPassword")
            hint: qsTrId("auth_login_passwordHint")
            inputAction: VXTextField.Next
            errorKey: screen.wrapper?.fieldErrors.password ?? ""
        }
        AuthTextField {
            id: confirmField
            objectName: "confirmPasswordField"
            password: true
            label: qsTrId("auth_changePassword_confirmPassword")
            hint: qsTrId("auth_login_passwordHint")
            errorKey: screen.wrapper?.fieldErrors.confirmation ?? ""
            onSubmitted: screen.submit()
        }
        AuthPrimaryButton {
            objectName: "changePasswordButton"
            compact: screen.compact
            text: screen.wrapper?.busy ? qsTrId("auth_changePassword_changing") : qsTrId("auth_changePassword_submit")
            loading: !!screen.wrapper?.busy
            enabled: !screen.wrapper?.busy
            onClicked: screen.submit()
        }
    }

    Connections {
        target: screen.wrapper
        function onChanged() { if (screen.wrapper && screen.wrapper.succeeded) doneButton.forceActiveFocus() }
    }
    Component.onCompleted: currentField.forceActiveFocus()
}
