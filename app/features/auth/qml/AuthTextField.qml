import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// A form field of the sign-in screens: caption, hint, optional leading icon,
// the message under it from a catalogue key, and the caption as the
// accessible name of the text input. `password: true` obscures the text with
// an eye toggle and turns off capitalisation, autocorrection and suggestions.
VXTextField {
    id: root

    property bool password: false
    // Catalogue key of the message under the field, "" for none.
    property string errorKey
    property string accessibleName: label

    Layout.fillWidth: true
    leadingIconName: password ? "lock" : ""
    obscurable: password
    capitalization: password ? VXTextField.None : VXTextField.Sentences
    autocorrect: !password
    errorText: errorKey.length > 0 ? qsTrId(errorKey) : ""

    Binding {
        target: root.field
        property: "Accessible.name"
        value: root.accessibleName
    }
}
