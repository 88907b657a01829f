import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// Asks the user to accept a server identity (unknown or changed host key,
// untrusted or changed certificate). Shown by the trust prompt presenter with
// a TrustPromptController; show() opens it and answered(result) reports true
// once the acceptance is recorded, false otherwise (declined, closed, or
// closed after recording failed). A click outside does not close it.
VXDialog {
    id: dialog

    required property TrustPromptController controller

    readonly property bool change: controller.isChange
    readonly property bool failed: controller.failureText.length > 0
    property bool _pending: false

    signal answered(var result)

    preferredWidth: 520
    dismissible: false
    // Escape declines, except while the acceptance is being recorded.
    closePolicy: controller.busy ? Popup.NoAutoClose : Popup.CloseOnEscape

    title: controller.title
    iconName: change ? "gpp_maybe" : "verified_user"
    iconColor: change ? VXTheme.errorColor : VXTheme.warningColor

    function show() {
        _pending = true
        open()
    }

    function _finish(result) {
        if (!_pending) return
        _pending = false
        if (visible) close()
        answered(result)
    }

    Connections {
        target: dialog.controller
        function onFinished(accepted) { dialog._finish(accepted) }
    }
    onClosed: {
        controller.decline()
        _finish(false)
    }
    Component.onCompleted: controller.attachView(dialog)

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 16

        Text {
            objectName: "bastionRole"
            visible: text.length > 0
            Layout.fillWidth: true
            text: dialog.controller.hostRole
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: VXTypography.titleMedium
            color: VXTheme.textPrimaryColor
        }

        Text {
            objectName: "trustBody"
            Layout.fillWidth: true
            text: dialog.controller.body
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font: VXTypography.bodyMedium
            lineHeight: 1.4
            color: VXTheme.textSecondaryColor
        }

        TrustFingerprintBlock {
            objectName: "expectedFingerprint"
            visible: dialog.change
            Layout.fillWidth: true
            title: qsTrId("trust_expectedFingerprint")
            value: dialog.controller.expected
            tone: TrustFingerprintBlock.Previous
            onCopyRequested: (value) => dialog._copy(value)
        }

        TrustFingerprintBlock {
            objectName: "presentedFingerprint"
            Layout.fillWidth: true
            title: dialog.controller.fingerprintTitle
            value: dialog.controller.fingerprint
            tone: dialog.change ? TrustFingerprintBlock.Danger : TrustFingerprintBlock.Neutral
            onCopyRequested: (value) => dialog._copy(value)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            visible: dialog.controller.keyType.length > 0 || dialog.controller.subject.length > 0
                     || dialog.controller.issuer.length > 0 || dialog.controller.reason.length > 0
            TrustDetailRow { objectName: "keyTypeRow"; Layout.fillWidth: true; label: qsTrId("trust_keyType"); value: dialog.controller.keyType }
            TrustDetailRow { objectName: "subjectRow"; Layout.fillWidth: true; label: qsTrId("trust_subject"); value: dialog.controller.subject }
            TrustDetailRow { objectName: "issuerRow"; Layout.fillWidth: true; label: qsTrId("trust_issuer"); value: dialog.controller.issuer }
            TrustDetailRow { objectName: "reasonRow"; Layout.fillWidth: true; label: qsTrId("trust_reason"); value: dialog.controller.reason }
        }

        Text {
            objectName: "trustNote"
            Layout.fillWidth: true
            text: dialog.controller.note
            wrapMode: Text.Wrap
            font.family: VXTheme.fontFamily
            font.pixelSize: 12
            font.weight: dialog.change ? Font.DemiBold : Font.Normal
            color: dialog.change ? VXTheme.errorColor : VXTheme.textSecondaryColor
        }

        // Recording the acceptance failed: say why; only Close remains.
        Text {
            objectName: "trustFailure"
            visible: dialog.failed
            Layout.fillWidth: true
            text: dialog.controller.failureMessage
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            font.family: VXTheme.fontFamily
            font.pixelSize: 12
            color: VXTheme.errorColor
        }
    }

    function _copy(value) {
        controller.copyToClipboard(value)
        VXSnackbar.show(qsTrId("trust_fingerprintCopied"), VXSnackbar.Info, 4000)
    }

    actions: [
        VXButton {
            objectName: "declineButton"
            visible: !dialog.failed
            text: qsTrId("common_cancel")
            variant: dialog.change ? VXButton.Primary : VXButton.Ghost
            enabled: !dialog.controller.busy
            onClicked: dialog.controller.decline()
        },
        VXButton {
            objectName: "acceptButton"
            visible: !dialog.failed
            text: dialog.controller.acceptLabel
            variant: dialog.change ? VXButton.Secondary : VXButton.Primary
            enabled: !dialog.controller.busy
            loading: dialog.controller.busy
            onClicked: dialog.controller.accept()
        },
        VXButton {
            objectName: "closeButton"
            visible: dialog.failed
            text: qsTrId("common_close")
            variant: VXButton.Primary
            onClicked: dialog.controller.decline()
        }
    ]
}
