import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The rows of a folder as a list (VXFileListItem) or a grid of tiles
// (VXFileGridItem). The model gives per row the roles name, displayName,
// icon, sizeText, modifiedText, isHidden, isFolder and isSelected. While
// loading a spinner replaces the rows; with no rows a folder icon and
// emptyText show instead. The views are built for very long folders: rows
// are made only for what is on screen and reused while scrolling.
Item {
    id: root

    property var model: null
    property bool gridMode: false
    property bool isLoading: false
    // While loading: the rows are the first part of the folder being read,
    // shown at once with a thin bar until the rest has arrived.
    property bool isIncomplete: false
    readonly property bool showsRows: (!isLoading || isIncomplete) && count > 0
    property string emptyText
    // Rows in the current view (0 while it is being made).
    readonly property int count: viewLoader.item ? viewLoader.item.count : 0

    signal rowTapped(string name)
    // A double tap (or Enter, from the owner) on a row.
    signal rowOpened(string name, bool isFolder)
    // A right click in list mode at (x, y) in this item's coordinates.
    signal rowContextMenu(string name, string displayName, bool isFolder, real x, real y)

    Loader {
        id: viewLoader
        anchors.fill: parent
        visible: root.showsRows
        sourceComponent: root.gridMode ? gridComponent : listComponent
    }

    Component {
        id: listComponent
        ListView {
            id: listView
            objectName: "fileListView"
            model: root.model
            clip: true
            topMargin: 8
            bottomMargin: 8
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: VXFileListItem {
                objectName: "fileRow"
                width: ListView.view.width
                onTapped: root.rowTapped(name)
                onDoubleTapped: root.rowOpened(name, isFolder)
                onContextMenuRequested: (x, y) => {
                    const at = mapToItem(root, x, y)
                    root.rowContextMenu(name, displayName, isFolder, at.x, at.y)
                }
            }
        }
    }

    Component {
        id: gridComponent
        GridView {
            id: gridView
            objectName: "fileGridView"
            readonly property int gap: 12
            // Tiles at most 120 wide, as many per row as fit.
            readonly property int columns: Math.max(1, Math.ceil((width - gap) / (120 + gap)))
            readonly property real tileWidth: Math.max(40, (width - gap) / columns - gap)
            model: root.model
            clip: true
            leftMargin: gap
            topMargin: gap
            bottomMargin: gap
            cellWidth: tileWidth + gap
            cellHeight: tileWidth / 0.9 + gap
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: VXFileGridItem {
                objectName: "fileTile"
                width: GridView.view.tileWidth
                height: GridView.view.tileWidth / 0.9
                onTapped: root.rowTapped(name)
                onDoubleTapped: root.rowOpened(name, isFolder)
            }
        }
    }

    VXSpinner {
        objectName: "fileListSpinner"
        anchors.centerIn: parent
        visible: root.isLoading && !root.showsRows
        size: 32
    }

    VXProgressBar {
        objectName: "fileListProgress"
        anchors.top: parent.top
        width: parent.width
        thickness: 2
        indeterminate: true
        visible: root.isLoading && root.showsRows
        z: 1
    }

    Column {
        objectName: "fileListEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        visible: !root.isLoading && root.count === 0

        VXSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "folder_open"
            size: 64
            color: VXTheme.textTertiaryColor
        }
        VXText {
            objectName: "fileListEmptyText"
            width: parent.width
            text: root.emptyText
            textStyle: "bodyMedium"
            color: VXTheme.textSecondaryColor
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
