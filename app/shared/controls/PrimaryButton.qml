import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The main call to action of a form or card: a primary VXButton that
// sinks slightly while pressed.
VXButton {
    id: control
    variant: VXButton.Primary
    scale: down && !loading ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 100; easing.type: Easing.OutQuad } }
}
