import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Servers

// Every saved server as a card with its protocol, address and live
// connection state; open, test, edit and delete them, add one, and reach the
// transfers, the settings and the account actions from the title bar.
// Everything it shows and does goes through its route's wrapper.
Page {
    id: screen
    objectName: "serversListScreen"

    property QtObject wrapper
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    background: Rectangle { color: VXTheme.canvasColor }

    header: Rectangle {
        implicitHeight: 56
        color: VXTheme.surfaceColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            spacing: 4
            VXText {
                objectName: "screenTitle"
                text: qsTrId("servers_title")
                textStyle: "headlineSmall"
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            VXIconButton {
                objectName: "transfersButton"
                iconName: "swap_vert"
                toolTip: qsTrId("transfers_title")
                onClicked: screen.wrapper.transfers()
            }
            VXIconButton {
                objectName: "settingsButton"
                iconName: "settings"
                toolTip: qsTrId("common_settings")
                onClicked: screen.wrapper.settings()
            }
            VXIconButton {
                objectName: "addServerButton"
                iconName: "add"
                toolTip: qsTrId("common_addServer")
                onClicked: screen.wrapper.add()
            }
            VXIconButton {
                id: accountButton
                objectName: "accountButton"
                iconName: "account_circle"
                toolTip: qsTrId("settings_account")
                visible: screen.wrapper && screen.wrapper.signedIn
                onClicked: accountMenu.open()

                VXMenu {
                    id: accountMenu
                    objectName: "accountMenu"
                    y: accountButton.height
                    VXMenuItem {
                        objectName: "changePasswordItem"
                        text: qsTrId("auth_changePassword_title")
                        onTriggered: screen.wrapper.changePassword()
                    }
                    VXMenuItem {
                        objectName: "recoveryKeyItem"
                        text: qsTrId("settings_recoveryKey")
                        onTriggered: screen.wrapper.recoveryKey()
                    }
                    VXMenuItem {
                        objectName: "signOutItem"
                        text: qsTrId("settings_account_logout")
                        onTriggered: screen.wrapper.signOut()
                    }
                }
            }
        }
    }

    VXSpinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: !!screen.wrapper && screen.wrapper.loading
        size: 24
    }

    VXText {
        objectName: "errorText"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: !!screen.wrapper && screen.wrapper.errorText.length > 0
        text: screen.wrapper ? screen.wrapper.errorText : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: VXTheme.errorColor
    }

    VXEmptyState {
        objectName: "emptyState"
        anchors.fill: parent
        visible: !!screen.wrapper && screen.wrapper.empty
        iconName: "dns"
        title: qsTrId("servers_empty_title")
        description: qsTrId("servers_empty_message")
        actionLabel: qsTrId("common_addServer")
        actionIconName: "add"
        onActionTriggered: screen.wrapper.add()
    }

    ListView {
        id: list
        objectName: "serverList"
        anchors.fill: parent
        visible: !!screen.wrapper && !screen.wrapper.loading && !screen.wrapper.empty
                 && screen.wrapper.errorText.length === 0
        clip: true
        spacing: 8
        topMargin: 16
        bottomMargin: 16
        leftMargin: screen.compact ? 12 : 16
        rightMargin: screen.compact ? 12 : 16
        boundsBehavior: Flickable.StopAtBounds
        model: screen.wrapper ? screen.wrapper.servers : null
        ScrollBar.vertical: ScrollBar {}

        delegate: ServerCard {
            width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
            onOpenRequested: screen.wrapper.open(serverId)
            onTestRequested: screen.wrapper.test(serverId)
            onEditRequested: screen.wrapper.edit(serverId)
            onDeleteRequested: screen.wrapper.remove(serverId)
        }
    }
}
