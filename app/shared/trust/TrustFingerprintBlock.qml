import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A fingerprint with its title: selectable monospace text in a bordered box
// with a copy button. Tone sets the border: neutral (accent at 50 %),
// previous (secondary text at 40 %) or danger (error colour).
ColumnLayout {
    id: block

    enum Tone { Neutral, Previous, Danger }

    property string title
    property string value
    property int tone: TrustFingerprintBlock.Neutral
    // Called with the value when the copy button is pressed.
    signal copyRequested(string value)

    spacing: 8

    Text {
        text: block.title
        font.family: VXTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: VXTheme.textSecondaryColor
        Layout.fillWidth: true
        elide: Text.ElideRight
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: Math.max(valueText.implicitHeight, copyButton.implicitHeight) + 16
        radius: 6
        color: "transparent"
        border.width: 1
        border.color: block.tone === TrustFingerprintBlock.Danger ? VXTheme.errorColor
                    : block.tone === TrustFingerprintBlock.Previous ? VXTheme.alpha(VXTheme.textSecondaryColor, 0.4)
                    : VXTheme.alpha(VXTheme.accentColor, 0.5)

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 4
            anchors.topMargin: 8
            anchors.bottomMargin: 8
            spacing: 8

            TextEdit {
                id: valueText
                objectName: "fingerprintValue"
                Layout.fillWidth: true
                text: block.value
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                textFormat: TextEdit.PlainText
                font.family: VXTheme.monoFontFamily
                font.pixelSize: 12
                color: VXTheme.textPrimaryColor
                selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
                selectedTextColor: VXTheme.textPrimaryColor
            }

            VXIconButton {
                id: copyButton
                objectName: "copyFingerprintButton"
                iconName: "content_copy"
                iconSize: 16
                toolTip: qsTrId("trust_copyFingerprint")
                Layout.alignment: Qt.AlignTop
                onClicked: block.copyRequested(block.value)
            }
        }
    }
}
