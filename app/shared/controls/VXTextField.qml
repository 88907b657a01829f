import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A labelled single-line text field: label above, hint inside, optional
// leading icon, optional visibility toggle for obscured text, and a helper
// or error line below. Return/Enter performs the input action: `next` moves
// the focus on, the others emit submitted().
FocusScope {
    id: root

    enum InputAction { Next, Done, Search, Go, Send }
    enum Capitalization { None, Words, Sentences, Characters }

    property string label
    property string hint
    property string leadingIconName
    // Offers a visibility toggle; the text starts obscured.
    property bool obscurable: false
    // Current visibility of obscurable text.
    property bool obscured: obscurable
    property int inputAction: VXTextField.Done
    property int capitalization: VXTextField.Sentences
    property bool autocorrect: true
    // Red border and this text under the field; empty for none.
    property string errorText
    property string helperText
    property bool readOnly: false
    property bool mono: false
    property alias text: field.text
    property alias validator: field.validator
    property alias maximumLength: field.maximumLength
    // The inner TextField, for selection and cursor control.
    readonly property alias field: field
    readonly property bool hasError: errorText.length > 0

    signal submitted()
    signal textEdited()

    implicitWidth: 280
    implicitHeight: column.implicitHeight
    activeFocusOnTab: false

    function selectAll() { field.selectAll() }

    // A read-only value (a fingerprint, a path) shows its beginning.
    Component.onCompleted: if (readOnly) field.cursorPosition = 0

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        VXText {
            text: root.label
            visible: text.length > 0
            textStyle: "labelLarge"
            color: root.enabled ? VXTheme.textPrimaryColor : VXTheme.disabledTextColor
            width: parent.width
            elide: Text.ElideRight
        }

        TextField {
            id: field
            width: parent.width
            focus: true
            readOnly: root.readOnly
            placeholderText: root.hint
            placeholderTextColor: VXTheme.textTertiaryColor
            color: root.enabled ? VXTheme.textPrimaryColor : VXTheme.disabledTextColor
            selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
            selectedTextColor: VXTheme.textPrimaryColor
            font: root.mono ? VXTypography.monoMedium : VXTypography.bodyMedium
            echoMode: root.obscurable && root.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            hoverEnabled: true
            selectByMouse: true
            leftPadding: root.leadingIconName.length > 0 ? 40 : 12
            rightPadding: root.obscurable ? 40 : 12
            topPadding: 10
            bottomPadding: 10
            inputMethodHints: {
                let hints = Qt.ImhNone
                if (root.capitalization === VXTextField.None) hints |= Qt.ImhNoAutoUppercase
                else if (root.capitalization === VXTextField.Characters) hints |= Qt.ImhUppercaseOnly
                if (!root.autocorrect) hints |= Qt.ImhNoPredictiveText
                if (root.obscurable) hints |= Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                return hints
            }
            onTextEdited: root.textEdited()
            onAccepted: {
                if (root.inputAction === VXTextField.Next) {
                    const next = field.nextItemInFocusChain(true)
                    if (next) next.forceActiveFocus(Qt.TabFocusReason)
                } else {
                    root.submitted()
                }
            }

            background: Rectangle {
                implicitHeight: 40
                radius: VXSpacing.borderRadiusSm
                color: root.enabled ? VXTheme.inputColor : VXTheme.alpha(VXTheme.surfaceOverlayColor, 0.5)
                border.width: field.activeFocus ? 2 : 1
                border.color: root.hasError ? VXTheme.errorColor
                            : field.activeFocus ? VXTheme.accentColor
                            : field.hovered && root.enabled ? VXTheme.textTertiaryColor
                            : VXTheme.borderColor
                Behavior on border.color { ColorAnimation { duration: 120 } }

                VXSymbol {
                    visible: root.leadingIconName.length > 0
                    name: root.leadingIconName
                    color: field.activeFocus ? VXTheme.accentColor : VXTheme.textTertiaryColor
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            VXIconButton {
                visible: root.obscurable
                objectName: "visibilityToggle"
                iconName: root.obscured ? "visibility" : "visibility_off"
                toolTip: root.obscured ? qsTrId("common_showPassword") : qsTrId("common_hidePassword")
                iconSize: 20
                padding: 4
                focusPolicy: Qt.NoFocus
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.obscured = !root.obscured
            }
        }

        Row {
            visible: root.hasError || root.helperText.length > 0
            width: parent.width
            spacing: 4
            VXSymbol {
                visible: root.hasError
                name: "error_outline"
                size: 14
                color: VXTheme.errorColor
                anchors.verticalCenter: parent.verticalCenter
            }
            VXText {
                objectName: "errorText"
                width: parent.width - (root.hasError ? 18 : 0)
                text: root.hasError ? root.errorText : root.helperText
                textStyle: "bodySmall"
                wrapMode: Text.Wrap
                color: root.hasError ? VXTheme.errorColor : VXTheme.textSecondaryColor
            }
        }
    }
}
