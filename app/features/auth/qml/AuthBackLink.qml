import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The top-left link back: an arrow and a text.
VXButton {
    objectName: "backLink"
    variant: VXButton.Ghost
    size: VXButton.Small
    iconName: "arrow_back"
    Accessible.name: text
    Layout.alignment: Qt.AlignLeft
}
