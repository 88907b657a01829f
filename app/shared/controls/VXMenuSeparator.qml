import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A thin divider between groups of VXMenu entries.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    leftPadding: 4
    rightPadding: 4
    contentItem: Rectangle {
        implicitWidth: 160
        implicitHeight: 1
        color: VXTheme.dividerColor
    }
}
