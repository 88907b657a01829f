import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Browser

// The browser's sidebar: the logo and name with the collapse toggle, the
// favourite servers and the other servers (each with its menu), the folder
// tree under the connected server being browsed, and Node.js and Settings
// at the bottom.
VXSidebar {
    id: sidebar
    objectName: "browserSidebar"

    property QtObject wrapper
    property FileBrowserViewState viewState

    expandedWidth: 240
    collapsedWidth: 64
    collapsed: viewState.sidebarCollapsed

    header: Item {
        implicitHeight: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: sidebar.collapsed ? 0 : 14
            anchors.rightMargin: sidebar.collapsed ? 0 : 8
            spacing: 10

            Rectangle {
                visible: !sidebar.collapsed
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
                radius: 6
                color: logoImage.status === Image.Ready ? "transparent" : VXTheme.alpha(VXTheme.accentColor, 0.12)
                clip: true
                Image {
                    id: logoImage
                    anchors.fill: parent
                    source: "qrc:/qt/qml/Varnex/images/varnex-logo.svg"
                    sourceSize: Qt.size(64, 64)
                    fillMode: Image.PreserveAspectFit
                    visible: status === Image.Ready
                }
                VXSymbol {
                    anchors.centerIn: parent
                    visible: logoImage.status !== Image.Ready
                    name: "cloud_sync"
                    color: VXTheme.accentColor
                }
            }
            VXText {
                objectName: "sidebarAppName"
                visible: !sidebar.collapsed
                Layout.fillWidth: true
                text: Qt.application.displayName
                textStyle: "headlineSmall"
                elide: Text.ElideRight
            }
            VXIconButton {
                objectName: "sidebarToggle"
                Layout.alignment: sidebar.collapsed ? Qt.AlignHCenter : Qt.AlignRight
                iconName: sidebar.collapsed ? "chevron_right" : "chevron_left"
                toolTip: sidebar.collapsed ? qsTrId("browser_expand") : qsTrId("browser_collapse")
                focusPolicy: Qt.TabFocus
                onClicked: sidebar.viewState.toggleSidebar()
            }
        }
    }

    // One server and, for the browsed one, its folder tree.
    component ServerEntry: Column {
        id: entry
        required property QtObject wrapper
        required property FileBrowserViewState viewState
        required property bool sidebarCollapsed
        required property string serverId
        required property string name
        required property string protocol
        required property bool isConnected
        required property bool isFavorite
        required property bool isSelected
        required property bool hasTree
        readonly property bool showsTree: isSelected && isConnected && hasTree

        width: parent ? parent.width : 200
        spacing: 2

        VXSidebarServerItem {
            objectName: "serverEntry"
            property string serverId: entry.serverId
            name: entry.name
            protocol: entry.protocol
            isConnected: entry.isConnected
            isFavorite: entry.isFavorite
            selected: entry.isSelected
            hasTree: entry.showsTree
            treeExpanded: entry.viewState.serverTreeExpanded
            collapsed: entry.sidebarCollapsed
            onClicked: entry.wrapper.serverSelect(entry.serverId)
            onToggleTree: entry.viewState.toggleServerTree()
            onDisconnectRequested: entry.wrapper.serverDisconnect(entry.serverId)
            onEditRequested: entry.wrapper.serverEdit(entry.serverId)
            onDeleteRequested: entry.wrapper.serverDelete(entry.serverId)
        }

        VXFolderTree {
            objectName: "folderTree"
            width: parent.width
            model: entry.wrapper && entry.showsTree && entry.viewState.serverTreeExpanded ? entry.wrapper.folderTree : null
            collapsed: entry.sidebarCollapsed
            onNavigate: (path) => entry.wrapper.navigate(path)
            onExpand: (path) => entry.wrapper.folderExpand(path)
        }
    }

    VXSidebarSection {
        objectName: "favoritesSection"
        visible: sidebar.viewState.hasFavorites
        title: qsTrId("browser_favorites")
        Repeater {
            model: sidebar.viewState.servers ? sidebar.viewState.favoriteServers : null
            delegate: ServerEntry {
                wrapper: sidebar.wrapper
                viewState: sidebar.viewState
                sidebarCollapsed: sidebar.collapsed
            }
        }
    }

    VXSidebarSection {
        objectName: "serversSection"
        title: qsTrId("browser_servers")
        trailing: VXIconButton {
            objectName: "sidebarAddServer"
            iconName: "add"
            iconSize: 16
            padding: 4
            toolTip: qsTrId("common_addServer")
            focusPolicy: Qt.TabFocus
            onClicked: sidebar.wrapper.addServer()
        }
        Repeater {
            model: sidebar.viewState.servers ? sidebar.viewState.otherServers : null
            delegate: ServerEntry {
                wrapper: sidebar.wrapper
                viewState: sidebar.viewState
                sidebarCollapsed: sidebar.collapsed
            }
        }
    }

    footer: Column {
        topPadding: 8
        leftPadding: 8
        rightPadding: 8
        spacing: 2
        Rectangle { width: parent.width - 16; height: 1; color: VXTheme.dividerColor }
        VXSidebarItem {
            objectName: "nodeJsItem"
            width: parent.width - 16
            visible: !!sidebar.wrapper && sidebar.wrapper.isNodeJsSupported
            iconName: "memory"
            text: qsTrId("browser_nodejs")
            collapsed: sidebar.collapsed
            onClicked: sidebar.wrapper.openNodeJs()
        }
        VXSidebarItem {
            objectName: "settingsItem"
            width: parent.width - 16
            iconName: "settings"
            text: qsTrId("common_settings")
            collapsed: sidebar.collapsed
            onClicked: sidebar.wrapper.openSettings()
        }
    }
}
