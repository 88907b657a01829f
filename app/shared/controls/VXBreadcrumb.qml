import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// A path as a row of clickable parts separated by chevrons. `items` is a list
// of {label, path, isCurrent}; the current item is drawn stronger and is not
// clickable, the others show a hand cursor and a hover effect. The row
// scrolls sideways when it is too long and keeps its end in view.
Item {
    id: crumbs

    property var items: []

    signal navigate(string path)

    implicitHeight: 32
    clip: true

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: row.implicitWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width
        // The current folder stays in view when the path grows.
        onContentWidthChanged: contentX = Math.max(0, contentWidth - width)
        onWidthChanged: contentX = Math.max(0, contentWidth - width)

        Row {
            id: row
            height: flick.height
            spacing: 2

            Repeater {
                model: crumbs.items
                delegate: Row {
                    id: crumb
                    required property var modelData
                    required property int index
                    height: row.height
                    spacing: 2

                    VXSymbol {
                        visible: crumb.index > 0
                        name: "chevron_right"
                        size: 16
                        color: VXTheme.textTertiaryColor
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    Rectangle {
                        objectName: "breadcrumbItem"
                        readonly property string text: crumb.modelData.label
                        readonly property string path: crumb.modelData.path
                        readonly property bool isCurrent: crumb.modelData.isCurrent
                        anchors.verticalCenter: parent.verticalCenter
                        width: labelText.implicitWidth + 12
                        height: 28
                        radius: VXSpacing.borderRadiusXs
                        color: !isCurrent && area.containsMouse ? VXTheme.hoverColor : VXTheme.alpha(VXTheme.hoverColor, 0)
                        Accessible.role: Accessible.Link
                        Accessible.name: labelText.text

                        VXText {
                            id: labelText
                            anchors.centerIn: parent
                            text: crumb.modelData.label
                            textStyle: crumb.modelData.isCurrent ? "titleSmall" : "bodySmall"
                            color: crumb.modelData.isCurrent ? VXTheme.textPrimaryColor
                                 : area.containsMouse ? VXTheme.textPrimaryColor : VXTheme.textSecondaryColor
                        }
                        MouseArea {
                            id: area
                            anchors.fill: parent
                            enabled: !crumb.modelData.isCurrent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: crumbs.navigate(crumb.modelData.path)
                        }
                    }
                }
            }
        }
    }
}
