import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A settings row whose control is a switch; toggled(checked) reports the
// user's change (the shown state follows the settings record).
SettingsRow {
    id: row

    property bool checked: false
    signal toggled(bool checked)

    inline: true

    VXSwitch {
        id: toggle
        objectName: row.objectName + "Switch"
        checked: row.checked
        // Without a label the switch is just its indicator.
        implicitWidth: leftPadding + indicator.implicitWidth + rightPadding
        Accessible.name: row.title
        onToggled: {
            row.toggled(checked)
            // The click broke the binding; the record decides what is shown.
            checked = Qt.binding(() => row.checked)
        }
    }
}
