import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The main button of a sign-in screen: full width, 48 high in compact windows.
PrimaryButton {
    property bool compact: false
    Layout.fillWidth: true
    Layout.preferredHeight: compact ? 48 : implicitHeight
    Accessible.name: text
}
