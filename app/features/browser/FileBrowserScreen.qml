import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Browser

// The browser for a wide window: the sidebar with the servers and the folder
// tree, the toolbar, the rows, the transfers panel, a drop zone for files
// from the system's file manager, and the keyboard shortcuts. Everything it
// shows and does goes through its route's wrapper; what it keeps for itself
// (selection, search, list or grid ...) and decides lives in browserState.
Page {
    id: screen
    objectName: "fileBrowserScreen"

    property QtObject wrapper
    // Connected: the listing, navigation and the file actions are offered.
    readonly property bool connected: !!wrapper && wrapper.isConnected
    readonly property string pageState: wrapper ? wrapper.pageState : "loadingServers"
    // A narrow window shows the single-column browser over the same wrapper
    // and view state, so a switch keeps the connection, folder and selection.
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    background: Rectangle { color: VXTheme.canvasColor }

    FileBrowserViewState {
        id: browserState
        files: screen.wrapper ? screen.wrapper.files : null
        servers: screen.wrapper ? screen.wrapper.servers : null
        currentPath: screen.wrapper ? screen.wrapper.currentPath : "/"
        canExtractArchives: !!screen.wrapper && screen.wrapper.canExtractArchives
    }
    // For tests and the compact view.
    readonly property FileBrowserViewState viewState: browserState

    // --- actions on rows --------------------------------------------------

    function openRow(name, isFolder) {
        if (!connected) return
        if (isFolder) wrapper.navigate(browserState.folderPath(name))
        else wrapper.fileOpen(name)
    }

    function askDelete(name, displayName, isFolder) {
        if (!connected) return
        if (!wrapper.confirmDelete) {
            wrapper.fileDelete(name)
            return
        }
        deleteDialog.title = browserState.deleteTitle(isFolder)
        deleteDialog.message = browserState.deleteMessage(displayName, isFolder)
        deleteDialog.show().then(confirmed => {
            keyArea.forceActiveFocus()
            if (confirmed) screen.wrapper.fileDelete(name)
        })
    }

    function askRename(name, displayName, isFolder) {
        if (!connected) return
        renameDialog.title = browserState.renameTitle(isFolder)
        renameDialog.initialValue = displayName
        renameDialog.show().then(text => {
            keyArea.forceActiveFocus()
            const newName = browserState.renameResult(text, displayName)
            if (newName.length > 0) screen.wrapper.fileRename(name, newName)
        })
    }

    function runKeyAction(action) {
        const row = browserState.singleSelectedRow()
        switch (action) {
        case FileBrowserViewState.PreviewRow:
            if (connected) wrapper.filePreview(row.name)
            break
        case FileBrowserViewState.PropertiesRow:
            if (connected) wrapper.fileProperties(row.name)
            break
        case FileBrowserViewState.ShowSearch:
            if (browserState.searchVisible) toolbar.focusSearch()
            else browserState.showSearch()
            break
        case FileBrowserViewState.Refresh:
            if (toolbar.connected || toolbar.welcome) wrapper.refresh()
            break
        case FileBrowserViewState.NewFile:
            if (connected) wrapper.newFile()
            break
        case FileBrowserViewState.HideSearch:
            browserState.hideSearch()
            keyArea.forceActiveFocus()
            break
        case FileBrowserViewState.ClearSelection:
            browserState.clearSelection()
            break
        case FileBrowserViewState.OpenRow:
            openRow(row.name, row.isFolder)
            break
        case FileBrowserViewState.DeleteRow:
            askDelete(row.name, row.displayName, row.isFolder)
            break
        }
    }

    // --- page states before the browser -----------------------------------

    Column {
        objectName: "pageBusy"
        anchors.centerIn: parent
        spacing: 16
        visible: screen.pageState === "loadingServers" || screen.pageState === "connecting"
        VXSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 32
        }
        VXText {
            objectName: "connectingText"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: screen.pageState === "connecting"
            text: qsTrId("router_connectingToServer")
            color: VXTheme.textSecondaryColor
        }
    }

    VXText {
        objectName: "pageError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: screen.pageState === "serversFailed"
        text: L10n.format("router_error", { message: screen.wrapper ? screen.wrapper.pageError : "" })
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: VXTheme.errorColor
    }

    // --- the browser --------------------------------------------------------

    FocusScope {
        id: keyArea
        objectName: "browserKeys"
        anchors.fill: parent
        visible: screen.pageState === "browser" && !screen.compact
        focus: true
        // The page sits in a plain host item of the router: take the keys
        // whenever the browser shows.
        onVisibleChanged: if (visible) forceActiveFocus()
        Component.onCompleted: if (visible) forceActiveFocus()

        Keys.onPressed: (event) => {
            const action = browserState.keyAction(event.key, event.modifiers)
            if (action === FileBrowserViewState.NoAction) return
            event.accepted = true
            screen.runKeyAction(action)
        }

        VXMainLayout {
            id: layout
            anchors.fill: parent
            showBottomPanel: !!screen.wrapper && screen.wrapper.transferCount > 0

            sidebar: BrowserSidebar {
                wrapper: screen.wrapper
                viewState: browserState
            }

            toolbar: BrowserToolbar {
                id: toolbar
                wrapper: screen.wrapper
                viewState: browserState
            }

            content: BrowserContent {
                id: browserContent
                wrapper: screen.wrapper
                viewState: browserState
                onRowTapped: (name) => {
                    browserState.toggleSelected(name)
                    keyArea.forceActiveFocus()
                }
                onRowOpened: (name, isFolder) => {
                    keyArea.forceActiveFocus()
                    screen.openRow(name, isFolder)
                }
                onRowContextMenu: (name, displayName, isFolder, x, y) => {
                    keyArea.forceActiveFocus()
                    rowMenu.openFor(name, displayName, isFolder, browserContent, x, y)
                }
                onBackgroundClicked: keyArea.forceActiveFocus()
            }

            bottomPanel: TransfersPanel {
                items: screen.wrapper ? screen.wrapper.transfers : null
                isExpanded: browserState.panelExpanded
                onToggle: browserState.togglePanel()
                onClearCompleted: screen.wrapper.clearCompleted()
                onPause: (id) => screen.wrapper.transferPause(id)
                onResume: (id) => screen.wrapper.transferResume(id)
                onCancel: (id) => screen.wrapper.transferCancel(id)
                // Offered by the panel beyond the basic actions; used when the wrapper has them.
                onRetry: (id) => { if (typeof screen.wrapper.transferRetry === "function") screen.wrapper.transferRetry(id) }
                onRemove: (id) => { if (typeof screen.wrapper.transferRemove === "function") screen.wrapper.transferRemove(id) }
                onPauseAll: { if (typeof screen.wrapper.transferPauseAll === "function") screen.wrapper.transferPauseAll() }
            }
        }
    }

    Loader {
        id: compactLoader
        objectName: "compactLoader"
        anchors.fill: parent
        active: screen.pageState === "browser" && screen.compact
        focus: active
        sourceComponent: CompactBrowserView {
            wrapper: screen.wrapper
            viewState: browserState
            focus: true
        }
        onLoaded: item.forceActiveFocus()
    }

    // --- files from the system's file manager -------------------------------

    DropArea {
        objectName: "dropZone"
        anchors.fill: parent
        enabled: screen.pageState === "browser"
        onEntered: (drag) => {
            if (!drag.hasUrls) return
            drag.accept(Qt.CopyAction)
            browserState.dragging = true
        }
        onExited: browserState.dragging = false
        onDropped: (drop) => {
            browserState.dragging = false
            if (!screen.connected || !drop.hasUrls || drop.urls.length === 0) return
            drop.accept(Qt.CopyAction)
            screen.wrapper.filesDropped(drop.urls)
        }
    }

    VXDropOverlay {
        objectName: "dropOverlay"
        anchors.fill: parent
        visible: browserState.dragging
        title: qsTrId("browser_dropToUpload")
        message: browserState.uploadToText
    }

    // --- menus and dialogs --------------------------------------------------

    VXMenu {
        id: rowMenu
        objectName: "rowMenu"

        property string name
        property string displayName
        property bool isFolder: false
        property var offers: ({})

        function openFor(rowName, rowDisplayName, rowIsFolder, parentItem, x, y) {
            name = rowName
            displayName = rowDisplayName
            isFolder = rowIsFolder
            offers = browserState.contextMenu(rowName, rowIsFolder)
            popup(parentItem, x, y)
        }

        VXMenuItem {
            objectName: "menuPreview"
            visible: !!rowMenu.offers.preview
            text: qsTrId("browser_context_preview")
            iconName: "visibility"
            hint: browserState.previewKeyText
            onTriggered: screen.wrapper.filePreview(rowMenu.name)
        }
        VXMenuItem {
            objectName: "menuDownload"
            visible: !!rowMenu.offers.download
            text: qsTrId("browser_context_download")
            iconName: "download"
            onTriggered: screen.wrapper.fileDownload(rowMenu.name)
        }
        VXMenuItem {
            objectName: "menuExtract"
            visible: !!rowMenu.offers.extract
            text: qsTrId("browser_context_extract")
            iconName: "unarchive"
            onTriggered: screen.wrapper.fileExtract(rowMenu.name)
        }
        VXMenuItem {
            objectName: "menuEdit"
            visible: !!rowMenu.offers.edit
            text: qsTrId("browser_context_edit")
            iconName: "code"
            onTriggered: screen.wrapper.fileEdit(rowMenu.name)
        }
        VXMenuItem {
            objectName: "menuRename"
            text: qsTrId("common_rename")
            iconName: "edit"
            onTriggered: screen.askRename(rowMenu.name, rowMenu.displayName, rowMenu.isFolder)
        }
        VXMenuSeparator {}
        VXMenuItem {
            objectName: "menuProperties"
            text: qsTrId("browser_context_properties")
            iconName: "info"
            hint: browserState.propertiesKeyText
            onTriggered: screen.wrapper.fileProperties(rowMenu.name)
        }
        VXMenuSeparator {}
        VXMenuItem {
            objectName: "menuDelete"
            text: qsTrId("browser_context_delete")
            iconName: "delete_outline"
            destructive: true
            onTriggered: screen.askDelete(rowMenu.name, rowMenu.displayName, rowMenu.isFolder)
        }
    }

    VXConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        title: ""
        iconName: "delete_outline"
        confirmLabel: qsTrId("common_delete")
    }

    VXInputDialog {
        id: renameDialog
        objectName: "renameDialog"
        title: ""
        label: qsTrId("dialog_rename_label")
        hint: qsTrId("dialog_rename_hint")
        confirmLabel: qsTrId("common_rename")
        iconName: "edit"
        validator: (text) => browserState.renameError(text)
    }
}
