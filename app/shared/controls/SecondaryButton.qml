import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The alternative to a PrimaryButton beside it: an outlined VXButton that
// sinks slightly while pressed.
VXButton {
    id: control
    variant: VXButton.Secondary
    scale: down && !loading ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
}
