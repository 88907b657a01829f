import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A two-way arrows button with the number of transfers in a pill at its top
// right corner ("99+" from 100 on); no pill at 0. The pill takes no clicks.
VXIconButton {
    id: badge
    objectName: "transfersBadge"

    property int count: 0
    // The pill's colour.
    property color color: VXTheme.accentColor
    // Dark text on the pill in the dark theme, white otherwise.
    property bool isDark: VXTheme.isDarkMode

    readonly property string countText: count >= 100 ? "99+" : String(count)

    iconName: "swap_vert"
    toolTip: qsTrId("transfers_title")

    Rectangle {
        objectName: "transfersBadgePill"
        visible: badge.count > 0
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: -2
        anchors.rightMargin: -4
        width: Math.max(16, pillText.implicitWidth + 8)
        height: 16
        radius: 8
        color: badge.color
        VXText {
            id: pillText
            objectName: "transfersBadgeCount"
            anchors.centerIn: parent
            text: badge.countText
            textStyle: "labelSmall"
            color: badge.isDark ? "#1a1a1a" : "#ffffff"
        }
    }
}
