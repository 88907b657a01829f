import QtQuick
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The bar above a browser's content: 48 pixels high on the panel surface
// with a divider at the bottom. Its children are laid out in a row; give the
// one that takes the free width Layout.fillWidth.
Rectangle {
    id: toolbar

    default property alias content: row.data
    property alias spacing: row.spacing

    implicitHeight: 48
    color: VXTheme.surfaceColor

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 12
        anchors.bottomMargin: 1
        spacing: 2
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: VXTheme.dividerColor
    }
}
