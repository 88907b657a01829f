import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A password: lock icon, obscured with a visibility toggle, single line,
// Return means done, no capitalisation, autocorrect or suggestions.
VXTextField {
    leadingIconName: "lock"
    obscurable: true
    inputAction: VXTextField.Done
    capitalization: VXTextField.None
    autocorrect: false
}
