import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Auth

// The page of every sign-in screen: its content centred in a scrolling column
// at most maxContentWidth wide, padding 24 in compact windows and 32 otherwise.
Rectangle {
    id: scaffold

    property int maxContentWidth: 400
    readonly property bool compact: WindowSizeClasses.isCompact(width)
    readonly property int padding: compact ? 24 : 32
    default property alias content: column.data

    color: VXTheme.canvasColor

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 2 * scaffold.padding)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: Math.min(scaffold.maxContentWidth, flick.width - 2 * scaffold.padding)
            x: Math.round((flick.width - width) / 2)
            y: Math.round(Math.max(scaffold.padding, (flick.height - implicitHeight) / 2))
            spacing: 16
        }
    }
}
