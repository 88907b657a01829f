import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// Set up the recovery key ("/recovery-key-setup"): the current password
// first, then the generated key shown once, the "saved it" box that enables
// Continue, and Skip at every step.
AuthScaffold {
    id: screen
    objectName: "recoveryKeySetupScreen"
    maxContentWidth: 480

    // Gone (null) while the page is still leaving: the router drops it first.
    required property RecoveryKeySetupScreenWrapper wrapper
    property var params
    property var query

    readonly property string phase: wrapper?.phase ?? ""

    function submit() {
        screen.forceActiveFocus()
        screen.wrapper.submit(passwordField.text)
    }

    VXSymbol {
        name: "key"
        size: 56
        color: VXTheme.accentColor
        Layout.alignment: Qt.AlignHCenter
    }
    VXText {
        objectName: "title"
        text: qsTrId("auth_recoveryKey_setupTitle")
        textStyle: "displaySmall"
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    VXText {
        text: qsTrId("auth_recoveryKey_setupSubtitle")
        color: VXTheme.textSecondaryColor
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    // The current password, and again after a failure.
    ColumnLayout {
        visible: screen.phase === "password" || screen.phase === "failed"
        Layout.fillWidth: true
        spacing: 16
        AuthErrorBanner {
            text: screen.phase === "failed" ? qsTrId("auth_recoveryKey_failed") : ""
            Layout.fillWidth: true
        }
        VXText {
            text: qsTrId("auth_recoveryKey_passwordPrompt")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        AuthTextField {
            id: passwordField
            objectName: "currentPasswordField"
            password: true
            label: qsTrId("auth_changePassword_currentPassword")
            hint: qsTrId("auth_login_passwordHint")
            errorKey: screen.wrapper?.fieldErrors.currentPassword ?? ""
            onSubmitted: screen.submit()
        }
        AuthPrimaryButton {
            objectName: "generateButton"
            compact: screen.compact
            text: screen.phase === "failed" ? qsTrId("auth_recoveryKey_retry") : qsTrId("auth_recoveryKey_continue")
            onClicked: screen.submit()
        }
    }

    // Generating.
    ColumnLayout {
        visible: screen.phase === "generating"
        Layout.fillWidth: true
        spacing: 12
        VXSpinner {
            objectName: "generatingSpinner"
            size: 32
            Layout.alignment: Qt.AlignHCenter
        }
        VXText {
            text: qsTrId("auth_recoveryKey_generating")
            color: VXTheme.textSecondaryColor
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }

    // The key.
    ColumnLayout {
        visible: screen.phase === "ready"
        Layout.fillWidth: true
        spacing: 16
        AuthNoticeBox {
            objectName: "keyWarning"
            kind: "warning"
            title: qsTrId("auth_recoveryKey_warningTitle")
            text: qsTrId("auth_recoveryKey_warningBody")
            Layout.fillWidth: true
        }
        VXText {
            text: qsTrId("auth_recoveryKey_keyLabel")
            textStyle: "labelLarge"
            Layout.fillWidth: true
        }
        RecoveryKeyBox {
            key: screen.wrapper?.recoveryKey ?? ""
            copied: !!screen.wrapper?.copied
            compact: screen.compact
            onCopyRequested: screen.wrapper.copyKey()
        }
        CheckBox {
            id: savedBox
            objectName: "savedCheckBox"
            Layout.fillWidth: true
            checked: !!screen.wrapper?.confirmed
            text: qsTrId("auth_recoveryKey_confirmLabel")
            font: VXTypography.bodyMedium
            Accessible.name: text
            onToggled: screen.wrapper.confirmed = checked
            indicator: Rectangle {
                implicitWidth: 20
                implicitHeight: 20
                x: savedBox.leftPadding
                y: Math.round((savedBox.height - height) / 2)
                radius: VXSpacing.borderRadiusXs
                color: savedBox.checked ? VXTheme.accentColor : VXTheme.inputColor
                border.width: savedBox.checked ? 0 : (savedBox.visualFocus ? 2 : 1)
                border.color: savedBox.visualFocus ? VXTheme.accentColor : VXTheme.borderColor
                VXSymbol {
                    anchors.centerIn: parent
                    visible: savedBox.checked
                    name: "check"
                    size: 16
                    color: VXTheme.textOnAccentColor
                }
            }
            contentItem: VXText {
                text: savedBox.text
                leftPadding: savedBox.indicator.width + savedBox.spacing
                wrapMode: Text.Wrap
                verticalAlignment: Text.AlignVCenter
            }
        }
        AuthPrimaryButton {
            objectName: "continueButton"
            compact: screen.compact
            text: qsTrId("auth_recoveryKey_continue")
            enabled: !!screen.wrapper?.canContinue
            onClicked: screen.wrapper.continueOn()
        }
    }

    VXButton {
        objectName: "skipButton"
        visible: screen.phase !== "generating"
        variant: VXButton.Ghost
        Layout.alignment: Qt.AlignHCenter
        text: qsTrId("auth_recoveryKey_skip")
        Accessible.name: text
        onClicked: screen.wrapper.skip()
    }

    Component.onCompleted: passwordField.forceActiveFocus()
}
