import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Browser

// The browser for a narrow window: a title bar with the breadcrumb or the
// search below it, one list of rows (folders first), a floating upload
// button, an action sheet per row, multi-selection with bulk download and
// delete, and the back action walking up the remote folders. It gets the
// same route wrapper and the same view state as the wide view, so switching
// between the two keeps the connection, the folder, the search and the
// selection. Its decisions are CompactBrowserState's.
FocusScope {
    id: compact
    objectName: "compactBrowser"

    property QtObject wrapper
    property FileBrowserViewState viewState

    readonly property bool errorShown: !!wrapper && wrapper.error.length > 0 && !wrapper.isConnected
    readonly property bool welcomeShown: !errorShown && !!wrapper && wrapper.showWelcome
    // The listing and the file actions are offered.
    readonly property bool connected: !!wrapper && wrapper.isConnected && !errorShown && !welcomeShown
    readonly property bool searchVisible: !!viewState && viewState.searchVisible
    // The keys come back here when the search closes.
    onSearchVisibleChanged: if (!searchVisible) forceActiveFocus()
    // For tests.
    readonly property CompactBrowserState rules: compactState

    CompactBrowserState {
        id: compactState
        viewState: compact.viewState
        serverId: compact.wrapper ? compact.wrapper.serverId : ""
        connected: compact.connected
        welcome: compact.welcomeShown
        sshConsoleSupported: !!compact.wrapper && compact.wrapper.isSSHConsoleSupported
        nodeJsSupported: !!compact.wrapper && compact.wrapper.isNodeJsSupported
    }

    // --- navigation ---------------------------------------------------------

    function leave() { Router.popOr("/servers") }

    // The system's back action: out of multi-selection, out of the search,
    // up one folder, and at the root leave after a second press.
    function goBack() {
        switch (compactState.back()) {
        case CompactBrowserState.GoUp:
            if (compact.connected) compact.wrapper.navigate(compactState.upPath)
            break
        case CompactBrowserState.ShowLeaveHint:
            VXSnackbar.show(qsTrId("browser_pressBackAgainToLeave"), VXSnackbar.Info, 2000)
            break
        case CompactBrowserState.Leave:
            compact.leave()
            break
        }
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Back || event.matches(StandardKey.Back)) {
            event.accepted = true
            compact.goBack()
        } else if (event.key === Qt.Key_Escape) {
            if (compactState.escape()) event.accepted = true
        }
    }

    // The mouse's back button.
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: compact.goBack()
    }

    // --- rows ---------------------------------------------------------------

    function tapRow(name, displayName, icon, isFolder) {
        switch (compactState.tapRow(name, isFolder)) {
        case CompactBrowserState.OpenFolder:
            if (compact.connected) compact.wrapper.navigate(compact.viewState.folderPath(name))
            break
        case CompactBrowserState.Preview:
            compact.wrapper.filePreview(name)
            break
        case CompactBrowserState.OpenSheet:
            compact.openSheet(name, displayName, icon, isFolder)
            break
        }
    }

    function openSheet(name, displayName, icon, isFolder) {
        if (!compact.connected) return
        sheet.openFor(name, displayName, icon, isFolder, compactState.sheetItems(name, isFolder))
    }

    function runSheetAction(action, name, displayName, isFolder) {
        if (!compact.connected) return
        switch (action) {
        case "preview": compact.wrapper.filePreview(name); break
        case "download": compact.wrapper.fileDownload(name); break
        case "edit": compact.wrapper.fileEdit(name); break
        case "rename": compact.askRename(name, displayName, isFolder); break
        case "extract": compact.wrapper.fileExtract(name); break
        case "properties": compact.wrapper.fileProperties(name); break
        case "delete": compact.askDelete(name, displayName, isFolder); break
        }
    }

    function askDelete(name, displayName, isFolder) {
        if (!compact.wrapper.confirmDelete) {
            compact.wrapper.fileDelete(name)
            return
        }
        deleteDialog.title = compact.viewState.deleteTitle(isFolder)
        deleteDialog.message = compact.viewState.deleteMessage(displayName, isFolder)
        deleteDialog.show().then(confirmed => {
            compact.forceActiveFocus()
            if (confirmed && compact.connected) compact.wrapper.fileDelete(name)
        })
    }

    function askRename(name, displayName, isFolder) {
        renameDialog.title = compact.viewState.renameTitle(isFolder)
        renameDialog.initialValue = displayName
        renameDialog.show().then(text => {
            compact.forceActiveFocus()
            const newName = compact.viewState.renameResult(text, displayName)
            if (newName.length > 0 && compact.connected) compact.wrapper.fileRename(name, newName)
        })
    }

    // --- bulk actions -------------------------------------------------------

    function downloadSelected() {
        if (!compact.connected) return
        const names = compactState.selectedFilesToDownload()
        for (const name of names) compact.wrapper.fileDownload(name)
        compactState.leaveMultiSelect()
    }

    function deleteSelected() {
        if (!compact.connected) return
        const run = () => {
            const names = compactState.selectedRowsToDelete()
            for (const name of names) compact.wrapper.fileDelete(name)
            compactState.leaveMultiSelect()
        }
        if (!compact.wrapper.confirmDelete) {
            run()
            return
        }
        bulkDeleteDialog.message = compactState.deleteSelectedMessage()
        bulkDeleteDialog.show().then(confirmed => {
            compact.forceActiveFocus()
            if (confirmed && compact.connected) run()
        })
    }

    // --- layout -------------------------------------------------------------

    Rectangle {
        anchors.fill: parent
        color: VXTheme.canvasColor
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Title bar.
        Rectangle {
            objectName: "compactTitleBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: VXTheme.surfaceColor

            RowLayout {
                objectName: "compactNormalBar"
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                spacing: 2
                visible: !compactState.multiSelect

                VXIconButton {
                    objectName: "compactBackButton"
                    iconName: "arrow_back"
                    toolTip: qsTrId("common_back")
                    focusPolicy: Qt.NoFocus
                    onClicked: compact.leave()
                }
                VXText {
                    objectName: "compactTitle"
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    text: compactState.title
                    textStyle: "titleLarge"
                    elide: Text.ElideRight
                }
                TransfersBadge {
                    count: compact.wrapper && compact.wrapper.transfers ? compact.wrapper.transfers.runningCount : 0
                    focusPolicy: Qt.NoFocus
                    onClicked: Router.push("/transfers")
                }
                VXIconButton {
                    objectName: "compactSearchToggle"
                    visible: compact.connected
                    iconName: compact.searchVisible ? "search_off" : "search"
                    toolTip: compactState.searchToolTip
                    focusPolicy: Qt.NoFocus
                    onClicked: {
                        if (compact.searchVisible) compact.viewState.hideSearch()
                        else compact.viewState.showSearch()
                    }
                }
                VXIconButton {
                    id: moreButton
                    objectName: "compactMoreButton"
                    iconName: "more_vert"
                    toolTip: qsTrId("browser_moreActions")
                    focusPolicy: Qt.NoFocus
                    onClicked: overflowMenu.popup(moreButton, moreButton.width - overflowMenu.width, moreButton.height)
                }
            }

            RowLayout {
                objectName: "compactSelectionBar"
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                spacing: 2
                visible: compactState.multiSelect

                VXIconButton {
                    objectName: "multiSelectClose"
                    iconName: "close"
                    toolTip: qsTrId("common_close")
                    focusPolicy: Qt.NoFocus
                    onClicked: compactState.leaveMultiSelect()
                }
                VXText {
                    objectName: "selectedCountText"
                    Layout.fillWidth: true
                    Layout.leftMargin: 4
                    text: compactState.selectedText
                    textStyle: "titleLarge"
                    elide: Text.ElideRight
                }
                VXIconButton {
                    objectName: "selectAllButton"
                    iconName: "select_all"
                    toolTip: qsTrId("browser_selectAll")
                    focusPolicy: Qt.NoFocus
                    onClicked: compactState.selectAll()
                }
                VXIconButton {
                    objectName: "downloadSelectedButton"
                    visible: compactState.bulkActionsShown
                    enabled: compactState.canDownloadSelected
                    iconName: "download"
                    toolTip: qsTrId("browser_downloadSelected")
                    focusPolicy: Qt.NoFocus
                    onClicked: compact.downloadSelected()
                }
                VXIconButton {
                    objectName: "deleteSelectedButton"
                    visible: compactState.bulkActionsShown
                    enabled: compactState.canDeleteSelected
                    iconName: "delete_outline"
                    variant: VXButton.Danger
                    toolTip: qsTrId("browser_deleteSelected")
                    focusPolicy: Qt.NoFocus
                    onClicked: compact.deleteSelected()
                }
            }
        }

        // The search field or the breadcrumb.
        Loader {
            objectName: "compactSearchBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            visible: active
            active: compact.searchVisible
            sourceComponent: Rectangle {
                color: VXTheme.surfaceColor
                Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.topMargin: 8
                    anchors.bottomMargin: 8
                    radius: VXSpacing.borderRadiusSm
                    color: VXTheme.inputColor
                    border.width: searchInput.activeFocus ? 2 : 1
                    border.color: searchInput.activeFocus ? VXTheme.accentColor : VXTheme.borderColor

                    VXSymbol {
                        id: searchIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        color: searchInput.activeFocus ? VXTheme.accentColor : VXTheme.textTertiaryColor
                    }
                    TextField {
                        id: searchInput
                        objectName: "compactSearchInput"
                        anchors.left: searchIcon.right
                        anchors.right: clearButton.visible ? clearButton.left : parent.right
                        anchors.rightMargin: clearButton.visible ? 0 : 8
                        anchors.verticalCenter: parent.verticalCenter
                        leftPadding: 8
                        rightPadding: 4
                        placeholderText: qsTrId("browser_searchHint")
                        placeholderTextColor: VXTheme.textTertiaryColor
                        color: VXTheme.textPrimaryColor
                        selectionColor: VXTheme.alpha(VXTheme.accentColor, 0.35)
                        selectedTextColor: VXTheme.textPrimaryColor
                        font: VXTypography.bodyLarge
                        background: null
                        text: compact.viewState ? compact.viewState.searchQuery : ""
                        onTextEdited: compact.viewState.searchQuery = text
                        // The search takes the focus once it shows.
                        Component.onCompleted: Qt.callLater(() => { if (searchInput) searchInput.forceActiveFocus() })
                    }
                    VXIconButton {
                        id: clearButton
                        objectName: "compactSearchClear"
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        visible: searchInput.text.length > 0
                        iconName: "close"
                        iconSize: 18
                        toolTip: qsTrId("browser_clear")
                        focusPolicy: Qt.NoFocus
                        onClicked: {
                            compact.viewState.searchQuery = ""
                            searchInput.forceActiveFocus()
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            visible: !compact.searchVisible
            color: VXTheme.surfaceColor
            VXBreadcrumb {
                objectName: "compactBreadcrumb"
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                items: compact.viewState ? compact.viewState.breadcrumb : []
                onNavigate: (path) => { if (compact.connected) compact.wrapper.navigate(path) }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: VXTheme.dividerColor
            }
        }

        // The body.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Connection error.
            Column {
                objectName: "compactError"
                visible: compact.errorShown
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 400)
                spacing: 12

                VXSymbol {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    size: 48
                    color: VXTheme.errorColor
                }
                VXText {
                    width: parent.width
                    text: qsTrId("browser_connectionError")
                    textStyle: "headlineSmall"
                    horizontalAlignment: Text.AlignHCenter
                }
                VXText {
                    objectName: "compactErrorText"
                    width: parent.width
                    text: compact.wrapper ? compact.wrapper.error : ""
                    textStyle: "bodyMedium"
                    color: VXTheme.textSecondaryColor
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 4 }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    VXButton {
                        objectName: "compactRetry"
                        visible: compact.errorShown && compact.wrapper.canRetry
                        text: qsTrId("common_retry")
                        iconName: "refresh"
                        variant: VXButton.Primary
                        onClicked: compact.wrapper.retry()
                    }
                    VXButton {
                        objectName: "compactEditServer"
                        text: qsTrId("browser_editServer")
                        iconName: "edit"
                        variant: VXButton.Secondary
                        onClicked: compact.wrapper.serverEdit(compact.wrapper.serverId)
                    }
                }
            }

            // Not connected yet.
            VXEmptyState {
                objectName: "compactWelcome"
                visible: compact.welcomeShown
                anchors.fill: parent
                iconName: "login"
                title: qsTrId("browser_welcomeTitle")
                description: qsTrId("browser_welcomeMessage")
                actionLabel: qsTrId("browser_connect")
                actionIconName: "login"
                onActionTriggered: compact.wrapper.refresh()
            }

            // The first listing on its way.
            VXSpinner {
                objectName: "compactSpinner"
                anchors.centerIn: parent
                size: 32
                visible: compact.connected && compact.wrapper.isLoading && compactState.folderEmpty
            }

            // The listing.
            Item {
                objectName: "compactListing"
                anchors.fill: parent
                visible: compact.connected && !(compact.wrapper.isLoading && compactState.folderEmpty)

                VXProgressBar {
                    objectName: "compactProgress"
                    anchors.top: parent.top
                    width: parent.width
                    thickness: 2
                    indeterminate: true
                    visible: compact.connected && compact.wrapper.isLoading
                    z: 1
                }

                ListView {
                    id: list
                    objectName: "compactList"
                    anchors.fill: parent
                    // Set again when the rows' source changes, so the view reads its roles anew.
                    model: compactState.viewState && compactState.viewState.files ? compactState.rows : null
                    clip: true
                    bottomMargin: 88 // room for the upload button over the last row
                    boundsBehavior: Flickable.DragOverBounds
                    ScrollBar.vertical: ScrollBar {}
                    // Pulling the list down past this refreshes it.
                    readonly property int pullDistance: 64
                    onDragEnded: {
                        if (verticalOvershoot < -pullDistance && compact.connected) compact.wrapper.refresh()
                    }
                    delegate: CompactFileRow {
                        objectName: "compactRow"
                        width: ListView.view.width
                        multiSelect: compactState.multiSelect
                        onTapped: compact.tapRow(name, displayName, icon, isFolder)
                        onLongPressed: compactState.longPressRow(name)
                        onMoreClicked: compact.openSheet(name, displayName, icon, isFolder)
                    }
                }

                // Shown while the list is pulled down.
                VXSymbol {
                    objectName: "pullIndicator"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: Math.min(-list.verticalOvershoot, list.pullDistance) / 2 - height / 2
                    visible: list.verticalOvershoot < 0
                    name: "refresh"
                    size: 24
                    color: VXTheme.accentColor
                    opacity: Math.min(1, -list.verticalOvershoot / list.pullDistance)
                    rotation: -list.verticalOvershoot * 4
                }

                VXEmptyState {
                    objectName: "compactEmpty"
                    visible: compactState.rowCount === 0
                    anchors.fill: parent
                    iconName: compactState.noMatches ? "search_off" : "folder_open"
                    title: compactState.emptyText
                }
            }

            // Upload.
            AbstractButton {
                id: uploadFab
                objectName: "uploadFab"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                width: 56
                height: 56
                visible: compact.connected
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: qsTrId("browser_upload")
                onClicked: compact.wrapper.upload()
                background: Rectangle {
                    radius: width / 2
                    color: uploadFab.down ? Qt.darker(VXTheme.accentColor, 1.15)
                         : uploadFab.hovered ? Qt.lighter(VXTheme.accentColor, 1.08) : VXTheme.accentColor
                    border.width: 1
                    border.color: VXTheme.alpha(VXTheme.shadowColor, 0.3)
                }
                contentItem: VXSymbol {
                    name: "upload"
                    size: 24
                    color: VXTheme.textOnAccentColor
                }
                VXToolTip {
                    visible: uploadFab.hovered && uploadFab.Window.window !== null
                    text: qsTrId("browser_upload")
                }
            }
        }
    }

    // --- menus, sheet and dialogs -------------------------------------------

    VXMenu {
        id: overflowMenu
        objectName: "overflowMenu"

        VXMenuItem {
            objectName: "overflowRefresh"
            visible: !!compactState.overflowItems.refresh
            text: compactState.refreshLabel
            iconName: "refresh"
            onTriggered: compact.wrapper.refresh()
        }
        VXMenuItem {
            objectName: "overflowNewFolder"
            visible: !!compactState.overflowItems.newFolder
            text: compactState.newFolderLabel
            iconName: "create_new_folder"
            onTriggered: compact.wrapper.newFolder()
        }
        VXMenuItem {
            objectName: "overflowNewFile"
            visible: !!compactState.overflowItems.newFile
            text: compactState.newFileLabel
            iconName: "note_add"
            onTriggered: compact.wrapper.newFile()
        }
        VXMenuItem {
            objectName: "overflowSshConsole"
            visible: !!compactState.overflowItems.sshConsole
            text: qsTrId("browser_sshConsole")
            iconName: "terminal"
            onTriggered: compact.wrapper.openSSHConsole()
        }
        VXMenuItem {
            objectName: "overflowNodeJs"
            visible: !!compactState.overflowItems.nodeJs
            text: qsTrId("browser_nodejs")
            iconName: "memory"
            onTriggered: compact.wrapper.openNodeJs()
        }
        VXMenuSeparator { visible: !!compactState.overflowItems.divider }
        VXMenuItem {
            objectName: "overflowEditServer"
            text: qsTrId("browser_editServer")
            iconName: "edit"
            onTriggered: compact.wrapper.serverEdit(compact.wrapper.serverId)
        }
        VXMenuItem {
            objectName: "overflowDisconnect"
            text: qsTrId("sidebar_disconnect")
            iconName: "cloud_off"
            onTriggered: compact.wrapper.serverDisconnect(compact.wrapper.serverId)
        }
        VXMenuSeparator {}
        VXMenuItem {
            objectName: "overflowSettings"
            text: qsTrId("common_settings")
            iconName: "settings"
            onTriggered: compact.wrapper.openSettings()
        }
    }

    CompactActionSheet {
        id: sheet
        onChosen: (action, name, displayName, isFolder) => compact.runSheetAction(action, name, displayName, isFolder)
    }

    VXConfirmDialog {
        id: deleteDialog
        objectName: "compactDeleteDialog"
        title: ""
        iconName: "delete_outline"
        confirmLabel: qsTrId("common_delete")
    }

    VXConfirmDialog {
        id: bulkDeleteDialog
        objectName: "compactBulkDeleteDialog"
        title: qsTrId("dialog_deleteFile_title")
        iconName: "delete_outline"
        confirmLabel: qsTrId("common_delete")
    }

    VXInputDialog {
        id: renameDialog
        objectName: "compactRenameDialog"
        title: ""
        label: qsTrId("dialog_rename_label")
        hint: qsTrId("dialog_rename_hint")
        confirmLabel: qsTrId("common_rename")
        iconName: "edit"
        validator: (text) => compact.viewState.renameError(text)
    }
}
