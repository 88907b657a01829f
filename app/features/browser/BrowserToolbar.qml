import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Browser

// The browser's toolbar: back and up, the breadcrumb, search, the list/grid
// toggle, refresh, new folder, new file, the SSH console and Upload. A
// button whose action the wrapper does not offer in the current state is
// disabled. Its buttons never keep the keyboard focus from a click, so the
// browser's keys keep working after one.
VXToolbar {
    id: toolbar
    objectName: "browserToolbar"

    property QtObject wrapper
    property FileBrowserViewState viewState
    // Connected: navigation and the file actions are offered.
    readonly property bool connected: !!wrapper && wrapper.isConnected
    readonly property bool welcome: !!wrapper && wrapper.showWelcome

    function focusSearch() { if (searchLoader.item) searchLoader.item.focusField() }

    VXIconButton {
        objectName: "goBackButton"
        iconName: "arrow_back"
        toolTip: qsTrId("browser_goBack")
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected && toolbar.viewState.canGoUp
        onClicked: toolbar.wrapper.navigate(toolbar.viewState.parentPath)
    }
    VXIconButton {
        objectName: "goUpButton"
        iconName: "arrow_upward"
        toolTip: qsTrId("browser_goUp")
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected && toolbar.viewState.canGoUp
        onClicked: toolbar.wrapper.navigate(toolbar.viewState.parentPath)
    }

    VXBreadcrumb {
        objectName: "breadcrumb"
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        items: toolbar.viewState.breadcrumb
        enabled: toolbar.connected
        onNavigate: (path) => toolbar.wrapper.navigate(path)
    }

    VXIconButton {
        objectName: "searchButton"
        visible: !toolbar.viewState.searchVisible
        iconName: "search"
        toolTip: qsTrId("browser_search")
        focusPolicy: Qt.TabFocus
        onClicked: toolbar.viewState.showSearch()
    }
    Loader {
        id: searchLoader
        objectName: "searchSlot"
        active: toolbar.viewState.searchVisible
        visible: active
        Layout.preferredWidth: 200
        Layout.preferredHeight: 32
        sourceComponent: VXSearchField {
            objectName: "searchField"
            hint: qsTrId("browser_searchHint")
            clearToolTip: qsTrId("browser_clear")
            closeToolTip: qsTrId("common_close")
            text: toolbar.viewState.searchQuery
            onTextChanged: toolbar.viewState.searchQuery = text
            onCloseRequested: toolbar.viewState.hideSearch()
        }
        // The field takes the focus once it is on screen.
        onLoaded: Qt.callLater(toolbar.focusSearch)
    }

    VXIconButton {
        objectName: "viewModeButton"
        iconName: toolbar.viewState.listMode === FileBrowserViewState.List ? "grid_view" : "view_list"
        toolTip: toolbar.viewState.listMode === FileBrowserViewState.List ? qsTrId("browser_gridView")
                                                                          : qsTrId("browser_listView")
        focusPolicy: Qt.TabFocus
        onClicked: toolbar.viewState.toggleListMode()
    }
    VXIconButton {
        objectName: "refreshButton"
        iconName: "refresh"
        toolTip: qsTrId("browser_refresh")
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected || toolbar.welcome
        onClicked: toolbar.wrapper.refresh()
    }
    VXIconButton {
        objectName: "newFolderButton"
        iconName: "create_new_folder"
        toolTip: qsTrId("browser_newFolder")
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected
        onClicked: toolbar.wrapper.newFolder()
    }
    VXIconButton {
        objectName: "newFileButton"
        iconName: "note_add"
        toolTip: toolbar.viewState.newFileToolTip
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected
        onClicked: toolbar.wrapper.newFile()
    }
    VXIconButton {
        objectName: "sshConsoleButton"
        visible: !!toolbar.wrapper && toolbar.wrapper.isSSHConsoleSupported
        iconName: "terminal"
        toolTip: qsTrId("browser_sshConsole")
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected
        onClicked: toolbar.wrapper.openSSHConsole()
    }
    VXButton {
        objectName: "uploadButton"
        Layout.leftMargin: 6
        text: qsTrId("browser_upload")
        iconName: "upload"
        size: VXButton.Small
        variant: VXButton.Primary
        focusPolicy: Qt.TabFocus
        enabled: toolbar.connected
        onClicked: toolbar.wrapper.upload()
    }
}
