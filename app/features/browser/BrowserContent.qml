import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Browser

// What the browser shows under its toolbar: the connection error with Retry
// and Edit Server, the welcome panel, or the listing (the results bar while
// searching, the column titles and the rows).
Item {
    id: content
    objectName: "browserContent"

    property QtObject wrapper
    property FileBrowserViewState viewState

    readonly property bool errorShown: !!wrapper && wrapper.error.length > 0 && !wrapper.isConnected
    readonly property bool welcomeShown: !errorShown && !!wrapper && wrapper.showWelcome
    readonly property alias fileList: fileList

    signal rowTapped(string name)
    signal rowOpened(string name, bool isFolder)
    signal rowContextMenu(string name, string displayName, bool isFolder, real x, real y)
    // A click on the content outside the rows.
    signal backgroundClicked()

    TapHandler { onTapped: content.backgroundClicked() }

    // Connection error.
    Column {
        objectName: "errorCard"
        visible: content.errorShown
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        spacing: 12

        VXSymbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "error_outline"
            size: 64
            color: VXTheme.errorColor
        }
        VXText {
            width: parent.width
            text: qsTrId("browser_connectionError")
            textStyle: "headlineSmall"
            horizontalAlignment: Text.AlignHCenter
        }
        VXText {
            objectName: "errorText"
            width: parent.width
            text: content.wrapper ? content.wrapper.error : ""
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
                objectName: "retryButton"
                text: qsTrId("common_retry")
                iconName: "refresh"
                variant: VXButton.Primary
                enabled: content.errorShown && content.wrapper.canRetry
                onClicked: content.wrapper.retry()
            }
            VXButton {
                objectName: "editServerButton"
                text: qsTrId("browser_editServer")
                iconName: "edit"
                variant: VXButton.Secondary
                onClicked: content.wrapper.serverEdit(content.wrapper.serverId)
            }
        }
    }

    // Not connected yet.
    VXEmptyState {
        objectName: "welcomeState"
        visible: content.welcomeShown
        anchors.fill: parent
        iconName: "login"
        title: qsTrId("browser_welcomeTitle")
        description: qsTrId("browser_welcomeMessage")
    }

    // The listing.
    ColumnLayout {
        objectName: "listing"
        visible: !content.errorShown && !content.welcomeShown
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "resultsBar"
            visible: content.viewState.searchQuery.length > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            color: VXTheme.alpha(VXTheme.accentColor, 0.06)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 12
                spacing: 8
                VXSymbol { name: "search"; size: 16; color: VXTheme.textSecondaryColor }
                VXText {
                    objectName: "resultsText"
                    Layout.fillWidth: true
                    text: content.viewState.resultsText
                    textStyle: "bodySmall"
                    color: VXTheme.textSecondaryColor
                    elide: Text.ElideRight
                }
                VXButton {
                    objectName: "clearSearchLink"
                    text: qsTrId("browser_clear")
                    variant: VXButton.Ghost
                    size: VXButton.Small
                    focusPolicy: Qt.NoFocus
                    onClicked: content.viewState.hideSearch()
                }
            }
        }

        VXFileListHeader {
            objectName: "fileListHeader"
            visible: content.viewState.listMode === FileBrowserViewState.List
            Layout.fillWidth: true
            nameTitle: qsTrId("fileList_columnName")
            sizeTitle: qsTrId("fileList_columnSize")
            modifiedTitle: qsTrId("fileList_columnModified")
        }

        VXFileList {
            id: fileList
            objectName: "fileList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Set again when the rows' source changes, so the view reads its roles anew.
            model: content.viewState.files ? content.viewState.rows : null
            gridMode: content.viewState.listMode === FileBrowserViewState.Grid
            isLoading: !!content.wrapper && content.wrapper.isLoading
            isIncomplete: !!(content.wrapper && content.wrapper.isListingIncomplete)
            emptyText: content.viewState.emptyText
            onRowTapped: (name) => content.rowTapped(name)
            onRowOpened: (name, isFolder) => content.rowOpened(name, isFolder)
            onRowContextMenu: (name, displayName, isFolder, x, y) => {
                const at = mapToItem(content, x, y)
                content.rowContextMenu(name, displayName, isFolder, at.x, at.y)
            }
        }
    }
}
