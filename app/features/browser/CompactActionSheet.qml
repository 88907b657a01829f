import QtQuick
import QtQuick.Controls.Basic
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared

// The actions of one row, sliding up from the bottom of the window: a drag
// handle, the row's icon and name, then the items its name allows. Choosing
// an item closes the sheet first and then reports it.
Drawer {
    id: sheet
    objectName: "actionSheet"

    property string name
    property string displayName
    property string icon
    property bool isFolder: false
    // {preview, download, edit, extract} from CompactBrowserState.sheetItems.
    property var offers: ({})

    // One of "preview", "download", "edit", "rename", "extract", "properties", "delete".
    signal chosen(string action, string name, string displayName, bool isFolder)

    function openFor(rowName, rowDisplayName, rowIcon, rowIsFolder, rowOffers) {
        name = rowName
        displayName = rowDisplayName
        icon = rowIcon
        isFolder = rowIsFolder
        offers = rowOffers
        open()
    }

    function choose(action) {
        const rowName = name
        const rowDisplayName = displayName
        const rowIsFolder = isFolder
        close()
        chosen(action, rowName, rowDisplayName, rowIsFolder)
    }

    edge: Qt.BottomEdge
    width: parent ? parent.width : 0
    height: Math.min(body.implicitHeight, parent ? parent.height * 0.9 : body.implicitHeight)
    // Opened by its row's button only, never by a swipe from the edge.
    dragMargin: 0
    modal: true
    focus: true
    padding: 0

    background: Rectangle {
        color: VXTheme.elevatedColor
        radius: 16
        // Square corners at the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    component SheetItem: Rectangle {
        id: item
        property string iconName
        property string text
        property bool destructive: false
        signal clicked()

        width: parent ? parent.width : 0
        height: visible ? 48 : 0
        color: itemArea.pressed ? VXTheme.pressedColor : itemArea.containsMouse ? VXTheme.hoverColor : "transparent"

        VXSymbol {
            id: itemIcon
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            name: item.iconName
            color: item.destructive ? VXTheme.errorColor : VXTheme.textSecondaryColor
        }
        VXText {
            anchors.left: itemIcon.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
            textStyle: "bodyLarge"
            color: item.destructive ? VXTheme.errorColor : VXTheme.textPrimaryColor
            elide: Text.ElideRight
        }
        MouseArea {
            id: itemArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: item.clicked()
        }
    }

    component Divider: Rectangle {
        width: parent ? parent.width : 0
        height: 1
        color: VXTheme.dividerColor
    }

    contentItem: Flickable {
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        Column {
            id: body
            width: parent.width
            bottomPadding: 8

            Item {
                width: parent.width
                height: 20
                Rectangle {
                    objectName: "sheetHandle"
                    anchors.centerIn: parent
                    width: 32
                    height: 4
                    radius: 2
                    color: VXTheme.textTertiaryColor
                }
            }
            Item {
                width: parent.width
                height: 48
                VXSymbol {
                    id: headerIcon
                    x: 20
                    anchors.verticalCenter: parent.verticalCenter
                    name: sheet.icon
                    size: 24
                    color: sheet.isFolder ? VXTheme.accentColor : VXTheme.textSecondaryColor
                }
                Text {
                    objectName: "sheetTitle"
                    anchors.left: headerIcon.right
                    anchors.leftMargin: 16
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.verticalCenter: parent.verticalCenter
                    text: sheet.displayName
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font: VXTypography.titleMedium
                    color: VXTheme.textPrimaryColor
                }
            }
            Divider {}
            SheetItem {
                objectName: "sheetPreview"
                visible: !!sheet.offers.preview
                iconName: "visibility"
                text: qsTrId("browser_context_preview")
                onClicked: sheet.choose("preview")
            }
            SheetItem {
                objectName: "sheetDownload"
                visible: !!sheet.offers.download
                iconName: "download"
                text: qsTrId("browser_context_download")
                onClicked: sheet.choose("download")
            }
            SheetItem {
                objectName: "sheetEdit"
                visible: !!sheet.offers.edit
                iconName: "code"
                text: qsTrId("browser_context_edit")
                onClicked: sheet.choose("edit")
            }
            SheetItem {
                objectName: "sheetRename"
                iconName: "edit"
                text: qsTrId("common_rename")
                onClicked: sheet.choose("rename")
            }
            SheetItem {
                objectName: "sheetExtract"
                visible: !!sheet.offers.extract
                iconName: "unarchive"
                text: qsTrId("browser_context_extract")
                onClicked: sheet.choose("extract")
            }
            Divider {}
            SheetItem {
                objectName: "sheetProperties"
                iconName: "info"
                text: qsTrId("browser_context_properties")
                onClicked: sheet.choose("properties")
            }
            Divider {}
            SheetItem {
                objectName: "sheetDelete"
                iconName: "delete_outline"
                text: qsTrId("browser_context_delete")
                destructive: true
                onClicked: sheet.choose("delete")
            }
        }
    }
}
