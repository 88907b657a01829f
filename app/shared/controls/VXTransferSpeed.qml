import QtQuick
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A transfer's speed ("1.2 MB/s") with an arrow for its direction.
Row {
    id: root

    enum Direction { None, Upload, Download }
    property real bytesPerSecond: 0
    property int direction: VXTransferSpeed.None
    property color color: VXTheme.textSecondaryColor

    spacing: 4

    VXSymbol {
        visible: root.direction !== VXTransferSpeed.None
        name: root.direction === VXTransferSpeed.Upload ? "arrow_upward" : "arrow_downward"
        size: 14
        color: root.direction === VXTransferSpeed.Upload ? VXTheme.accentColor : VXTheme.successColor
        anchors.verticalCenter: parent.verticalCenter
    }
    VXText {
        // Re-evaluated when the language of the formats changes.
        text: ByteFormat.language.length >= 0 ? ByteFormat.speed(root.bytesPerSecond) : ""
        textStyle: "labelMedium"
        color: root.color
        anchors.verticalCenter: parent.verticalCenter
    }
}
