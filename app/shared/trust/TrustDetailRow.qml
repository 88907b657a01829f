import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One detail of a challenge: the label in a 90-pixel column, the value beside it.
RowLayout {
    id: row

    property string label
    property string value

    visible: value.length > 0
    spacing: 8

    Text {
        text: row.label
        Layout.preferredWidth: 90
        Layout.alignment: Qt.AlignTop
        font.family: VXTheme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        color: VXTheme.textSecondaryColor
        wrapMode: Text.Wrap
    }
    Text {
        text: row.value
        Layout.fillWidth: true
        font.family: VXTheme.fontFamily
        font.pixelSize: 12
        color: VXTheme.textPrimaryColor
        wrapMode: Text.WrapAnywhere
        textFormat: Text.PlainText
    }
}
