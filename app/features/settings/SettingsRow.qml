import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// One row of a settings card: title and description on the left, its control
// on the right. In compact windows a row that is not inline puts its control
// below the texts. Every row but the first of its card has a divider above.
Item {
    id: row

    property string title
    property string description
    property bool inline: false
    property bool compact: false
    property bool first: false
    default property alias control: holder.data
    // Small items shown under the description (the sync row's pending badge).
    property alias detail: detailHolder.data

    readonly property bool stacked: compact && !inline

    Layout.fillWidth: true
    // Placed by hand rather than by a layout: the wrapped description's height
    // follows its width, which made a layout polish again and again.
    implicitHeight: 24 + (stacked ? texts.implicitHeight + 8 + holder.height
                                  : Math.max(texts.implicitHeight, holder.height))

    Rectangle {
        visible: !row.first
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: VXTheme.dividerColor
    }

    Column {
        id: texts
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: row.stacked ? parent.right : holder.left
        anchors.rightMargin: 16
        y: row.stacked ? 12 : Math.round((row.height - height) / 2)
        spacing: 2
        VXText {
            objectName: "rowTitle"
            width: parent.width
            text: row.title
            textStyle: "titleSmall"
            elide: Text.ElideRight
        }
        VXText {
            visible: row.description.length > 0
            width: parent.width
            text: row.description
            textStyle: "bodySmall"
            color: VXTheme.textSecondaryColor
            wrapMode: Text.Wrap
        }
        Row {
            id: detailHolder
            visible: visibleChildren.length > 0
            topPadding: 4
            spacing: 8
        }
    }

    Row {
        id: holder
        spacing: 8
        x: row.stacked ? 16 : row.width - 16 - width
        y: row.stacked ? texts.y + texts.height + 8 : Math.round((row.height - height) / 2)
    }
}
