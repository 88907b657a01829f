import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A group of the settings screen: an icon and a title above an outlined card
// holding its rows (SettingsRow), which draw the dividers between them.
ColumnLayout {
    id: section

    property string iconName
    property string title
    default property alias rows: card.data

    spacing: 8
    Layout.fillWidth: true

    RowLayout {
        spacing: 8
        Layout.leftMargin: 4
        VXSymbol {
            name: section.iconName
            size: 18
            color: VXTheme.accentColor
        }
        VXText {
            text: section.title
            textStyle: "titleMedium"
            color: VXTheme.textSecondaryColor
            Layout.fillWidth: true
            elide: Text.ElideRight
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        radius: VXSpacing.borderRadiusLg
        color: VXTheme.surfaceColor
        border.width: 1
        border.color: VXTheme.borderColor
        clip: true

        ColumnLayout {
            id: card
            width: parent.width
            spacing: 0
        }
    }
}
