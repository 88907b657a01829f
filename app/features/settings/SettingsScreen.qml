import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Varnex.Base
import Varnex.L10n
import Varnex.Core
import Varnex.Shared
import Varnex.Settings

// The preferences and the account controls ("/settings"). Every control
// writes through at once; "Reset" restores the defaults. What it shows and
// does comes from its route's wrapper.
Page {
    id: screen
    objectName: "settingsScreen"

    property QtObject wrapper: null
    readonly property SettingsScreenWrapper settings: wrapper as SettingsScreenWrapper
    readonly property bool compact: WindowSizeClasses.isCompact(width)

    background: Rectangle { color: VXTheme.canvasColor }

    header: Rectangle {
        implicitHeight: 56
        color: VXTheme.surfaceColor
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: VXTheme.dividerColor }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 8
            VXIconButton {
                objectName: "backButton"
                iconName: "arrow_back"
                toolTip: qsTrId("common_back")
                onClicked: screen.settings.back()
            }
            VXText {
                objectName: "screenTitle"
                text: qsTrId("common_settings")
                textStyle: "headlineSmall"
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            VXButton {
                objectName: "resetButton"
                text: qsTrId("common_reset")
                iconName: "restore"
                variant: VXButton.Ghost
                size: VXButton.Small
                onClicked: screen.settings.reset()
            }
        }
    }

    Flickable {
        id: flick
        objectName: "settingsFlick"
        anchors.fill: parent
        visible: !!screen.settings
        contentWidth: width
        contentHeight: content.implicitHeight + content.anchors.topMargin + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            readonly property int padding: screen.compact ? 16 : 24
            anchors.top: parent.top
            anchors.topMargin: padding
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(700, flick.width - 2 * padding)
            spacing: 24

            // ---- Account ----
            SettingsSection {
                objectName: "accountSection"
                iconName: "account_circle"
                title: qsTrId("settings_account")

                SettingsRow {
                    objectName: "signInRow"
                    visible: !!screen.settings && !screen.settings.signedIn
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_account_signInToSync")
                    description: qsTrId("settings_account_signInDesc")
                    VXButton {
                        objectName: "signInButton"
                        text: qsTrId("auth_login_signIn")
                        iconName: "login"
                        onClicked: screen.settings.signIn()
                    }
                }

                Item {
                    objectName: "signedInBlock"
                    visible: !!screen.settings && screen.settings.signedIn
                    Layout.fillWidth: true
                    implicitHeight: signedInColumn.implicitHeight + 24

                    Column {
                        id: signedInColumn
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        RowLayout {
                            width: parent.width
                            spacing: 12
                            VXSymbol {
                                name: "account_circle"
                                size: 32
                                color: VXTheme.accentColor
                            }
                            VXText {
                                objectName: "accountEmail"
                                text: screen.settings ? screen.settings.accountName : ""
                                textStyle: "titleMedium"
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            VXButton {
                                objectName: "logoutButton"
                                text: qsTrId("settings_account_logout")
                                iconName: "logout"
                                variant: VXButton.Ghost
                                size: VXButton.Small
                                onClicked: screen.settings.signOut()
                            }
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            VXButton {
                                objectName: "changePasswordButton"
                                text: qsTrId("auth_changePassword_title")
                                iconName: "lock"
                                variant: VXButton.Secondary
                                size: VXButton.Small
                                onClicked: screen.settings.changePassword()
                            }
                            VXButton {
                                objectName: "recoveryKeyButton"
                                text: qsTrId("settings_recoveryKey")
                                iconName: "vpn_key"
                                variant: VXButton.Secondary
                                size: VXButton.Small
                                onClicked: screen.settings.recoveryKey()
                            }
                        }
                    }
                }
            }

            // ---- Appearance ----
            SettingsSection {
                iconName: "palette"
                title: qsTrId("settings_appearance")

                SettingsRow {
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_appearance_theme")
                    description: qsTrId("settings_appearance_themeDesc")
                    SettingsSegmented {
                        objectName: "themeChoice"
                        showIcons: !screen.compact
                        currentIndex: screen.settings ? screen.settings.themeIndex : -1
                        options: [
                            { text: qsTrId("settings_theme_system"), icon: "brightness_auto" },
                            { text: qsTrId("settings_theme_light"), icon: "light_mode" },
                            { text: qsTrId("settings_theme_dark"), icon: "dark_mode" }
                        ]
                        onChosen: index => screen.settings.setThemeIndex(index)
                    }
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_appearance_language")
                    description: qsTrId("settings_appearance_languageDesc")
                    SettingsDropDown {
                        objectName: "languageChoice"
                        labels: screen.settings ? screen.settings.languageLabels : []
                        currentIndex: screen.settings ? screen.settings.languageIndex : -1
                        currentText: screen.settings ? screen.settings.languageLabel : ""
                        onChosen: index => screen.settings.setLanguageIndex(index)
                    }
                }
            }

            // ---- File browser ----
            SettingsSection {
                iconName: "folder_open"
                title: qsTrId("settings_fileBrowser")

                SettingsToggleRow {
                    objectName: "showHiddenRow"
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_fileBrowser_showHidden")
                    description: qsTrId("settings_fileBrowser_showHiddenDesc")
                    checked: !!screen.settings && screen.settings.showHiddenFiles
                    onToggled: value => screen.settings.setShowHiddenFiles(value)
                }
                SettingsToggleRow {
                    objectName: "confirmDeleteRow"
                    compact: screen.compact
                    title: qsTrId("settings_fileBrowser_confirmDelete")
                    description: qsTrId("settings_fileBrowser_confirmDeleteDesc")
                    checked: !!screen.settings && screen.settings.confirmDelete
                    onToggled: value => screen.settings.setConfirmDelete(value)
                }
                SettingsToggleRow {
                    objectName: "confirmOverwriteRow"
                    compact: screen.compact
                    title: qsTrId("settings_fileBrowser_confirmOverwrite")
                    description: qsTrId("settings_fileBrowser_confirmOverwriteDesc")
                    checked: !!screen.settings && screen.settings.confirmOverwrite
                    onToggled: value => screen.settings.setConfirmOverwrite(value)
                }
            }

            // ---- Transfers ----
            SettingsSection {
                iconName: "swap_vert"
                title: qsTrId("settings_transfers")

                SettingsRow {
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_transfers_maxConcurrent")
                    description: qsTrId("settings_transfers_maxConcurrentDesc")
                    SettingsNumberSelector {
                        objectName: "maxConcurrent"
                        setting: screen.settings ? screen.settings.maxConcurrentTransfers : null
                    }
                }
                SettingsToggleRow {
                    objectName: "autoRetryRow"
                    compact: screen.compact
                    title: qsTrId("settings_transfers_autoRetry")
                    description: qsTrId("settings_transfers_autoRetryDesc")
                    checked: !!screen.settings && screen.settings.autoRetryFailedTransfers
                    onToggled: value => screen.settings.setAutoRetryFailedTransfers(value)
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_transfers_maxRetries")
                    description: qsTrId("settings_transfers_maxRetriesDesc")
                    SettingsNumberSelector {
                        objectName: "maxRetries"
                        setting: screen.settings ? screen.settings.maxRetryAttempts : null
                    }
                }
            }

            // ---- Downloads ----
            SettingsSection {
                iconName: "file_download"
                title: qsTrId("settings_downloads")

                SettingsRow {
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_downloads_defaultFolder")
                    description: qsTrId("settings_downloads_defaultFolderDesc")
                    VXText {
                        objectName: "downloadFolderText"
                        width: screen.compact ? Math.min(implicitWidth, content.width - 100) : 200
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        text: screen.settings ? screen.settings.downloadFolderText : ""
                        textStyle: "monoSmall"
                        color: VXTheme.textSecondaryColor
                        elide: Text.ElideMiddle
                        horizontalAlignment: screen.compact ? Text.AlignLeft : Text.AlignRight
                    }
                    VXIconButton {
                        objectName: "pickFolderButton"
                        iconName: "folder"
                        toolTip: qsTrId("settings_downloads_pickFolderTitle")
                        onClicked: screen.settings.pickDownloadFolder()
                    }
                }
                SettingsToggleRow {
                    objectName: "askLocationRow"
                    compact: screen.compact
                    title: qsTrId("settings_downloads_askLocation")
                    description: qsTrId("settings_downloads_askLocationDesc")
                    checked: !!screen.settings && screen.settings.askDownloadLocation
                    onToggled: value => screen.settings.setAskDownloadLocation(value)
                }
            }

            // ---- Notifications ----
            SettingsSection {
                iconName: "notifications"
                title: qsTrId("settings_notifications")

                SettingsToggleRow {
                    objectName: "notificationsRow"
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_notifications_desktop")
                    description: qsTrId("settings_notifications_desktopDesc")
                    checked: !!screen.settings && screen.settings.showTransferNotifications
                    onToggled: value => screen.settings.setShowTransferNotifications(value)
                }
            }

            // ---- Window ----
            SettingsSection {
                iconName: "web_asset"
                title: qsTrId("settings_window")

                SettingsToggleRow {
                    objectName: "rememberPositionRow"
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_window_rememberPosition")
                    description: qsTrId("settings_window_rememberPositionDesc")
                    checked: !!screen.settings && screen.settings.rememberWindowPosition
                    onToggled: value => screen.settings.setRememberWindowPosition(value)
                }
            }

            // ---- Sync ----
            SettingsSection {
                objectName: "syncSection"
                iconName: "sync"
                title: qsTrId("settings_sync")

                SettingsRow {
                    first: true
                    inline: true
                    compact: screen.compact
                    title: qsTrId("settings_sync_syncNow")
                    description: screen.settings ? screen.settings.lastSyncText : ""
                    detail: [
                        Rectangle {
                            objectName: "pendingBadge"
                            visible: !!screen.settings && screen.settings.pendingText.length > 0
                            width: pendingLabel.implicitWidth + 12
                            height: 20
                            radius: 10
                            color: VXTheme.warningContainerColor
                            VXText {
                                id: pendingLabel
                                anchors.centerIn: parent
                                text: screen.settings ? screen.settings.pendingText : ""
                                textStyle: "labelSmall"
                                color: VXTheme.warningContainerTextColor
                            }
                        }
                    ]
                    VXSpinner {
                        objectName: "syncSpinner"
                        visible: !!screen.settings && screen.settings.isSyncing
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        size: 20
                    }
                    VXButton {
                        objectName: "syncButton"
                        visible: !screen.settings || !screen.settings.isSyncing
                        text: qsTrId("settings_sync")
                        iconName: "sync"
                        variant: VXButton.Secondary
                        size: VXButton.Small
                        enabled: !!screen.settings && screen.settings.signedIn
                        onClicked: screen.settings.syncNow()
                    }
                }
                SettingsToggleRow {
                    objectName: "autoSyncRow"
                    compact: screen.compact
                    title: qsTrId("settings_sync_autoOnStartup")
                    description: qsTrId("settings_sync_autoOnStartupDesc")
                    checked: !!screen.settings && screen.settings.autoSyncOnStartup
                    onToggled: value => screen.settings.setAutoSyncOnStartup(value)
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_sync_interval")
                    description: qsTrId("settings_sync_intervalDesc")
                    SettingsNumberSelector {
                        objectName: "syncInterval"
                        setting: screen.settings ? screen.settings.syncIntervalMinutes : null
                    }
                }
            }

            // ---- Privacy ----
            SettingsSection {
                iconName: "privacy_tip"
                title: qsTrId("settings_privacy")

                SettingsRow {
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_privacy_clearHistory")
                    description: qsTrId("settings_privacy_clearHistoryDesc")
                    SettingsNumberSelector {
                        objectName: "clearHistory"
                        setting: screen.settings ? screen.settings.clearHistoryAfterDays : null
                    }
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("trust_settingsTitle")
                    description: qsTrId("trust_settingsSubtitle")
                    VXButton {
                        objectName: "manageTrustedButton"
                        text: qsTrId("settings_manage")
                        variant: VXButton.Secondary
                        size: VXButton.Small
                        onClicked: screen.settings.manageTrustedServers()
                    }
                }
            }

            // ---- Updates ----
            SettingsSection {
                objectName: "updatesSection"
                visible: !!screen.settings && screen.settings.updatesShown
                iconName: "system_update"
                title: qsTrId("settings_updates")

                SettingsToggleRow {
                    objectName: "checkUpdatesRow"
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_updates_checkAuto")
                    description: qsTrId("settings_updates_checkAutoDesc")
                    checked: !!screen.settings && screen.settings.checkForUpdates
                    onToggled: value => screen.settings.setCheckForUpdates(value)
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_updates_channel")
                    description: qsTrId("settings_updates_channelDesc")
                    SettingsDropDown {
                        objectName: "channelChoice"
                        labels: screen.settings ? screen.settings.updateChannelLabels : []
                        currentIndex: screen.settings ? screen.settings.updateChannelIndex : -1
                        currentText: screen.settings ? screen.settings.updateChannelLabel : ""
                        onChosen: index => screen.settings.setUpdateChannelIndex(index)
                    }
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_updates_checkAuto")
                    description: qsTrId("settings_updates_currentVersion")
                    VXButton {
                        id: checkNowButton
                        objectName: "checkNowButton"
                        text: qsTrId("settings_updates_checkNow")
                        variant: VXButton.Secondary
                        size: VXButton.Small
                        onClicked: screen.settings.checkNow(checkNowButton)
                    }
                }
            }

            // ---- Advanced ----
            SettingsSection {
                iconName: "tune"
                title: qsTrId("settings_advanced")

                SettingsToggleRow {
                    objectName: "debugModeRow"
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_advanced_debugMode")
                    description: qsTrId("settings_advanced_debugModeDesc")
                    checked: !!screen.settings && screen.settings.debugMode
                    onToggled: value => screen.settings.setDebugMode(value)
                }
                SettingsRow {
                    compact: screen.compact
                    title: qsTrId("settings_advanced_logLevel")
                    description: qsTrId("settings_advanced_logLevelDesc")
                    SettingsDropDown {
                        objectName: "logLevelChoice"
                        labels: screen.settings ? screen.settings.logLevels : []
                        currentIndex: screen.settings ? screen.settings.logLevels.indexOf(screen.settings.logLevel) : -1
                        currentText: screen.settings ? screen.settings.logLevel : ""
                        onChosen: index => screen.settings.setLogLevel(screen.settings.logLevels[index])
                    }
                }
            }

            // ---- Legal ----
            SettingsSection {
                iconName: "gavel"
                title: qsTrId("settings_legal")

                SettingsRow {
                    first: true
                    inline: true
                    compact: screen.compact
                    title: qsTrId("settings_legal_terms")
                    description: qsTrId("settings_legal_termsDesc")
                    VXIconButton {
                        objectName: "termsButton"
                        iconName: "open_in_new"
                        toolTip: qsTrId("settings_legal_terms")
                        onClicked: screen.settings.openTerms()
                    }
                }
                SettingsRow {
                    inline: true
                    compact: screen.compact
                    title: qsTrId("settings_legal_privacy")
                    description: qsTrId("settings_legal_privacyDesc")
                    VXIconButton {
                        objectName: "privacyButton"
                        iconName: "open_in_new"
                        toolTip: qsTrId("settings_legal_privacy")
                        onClicked: screen.settings.openPrivacy()
                    }
                }
            }

            // ---- Account management (signed in only) ----
            SettingsSection {
                objectName: "accountManagementSection"
                visible: !!screen.settings && screen.settings.signedIn
                iconName: "manage_accounts"
                title: qsTrId("settings_accountManagement")

                SettingsRow {
                    first: true
                    compact: screen.compact
                    title: qsTrId("settings_accountManagement_deleteTitle")
                    description: qsTrId("settings_accountManagement_deleteDesc")
                    VXSpinner {
                        objectName: "deleteSpinner"
                        visible: !!screen.settings && screen.settings.deleting
                        size: 20
                    }
                    VXButton {
                        objectName: "deleteAccountButton"
                        visible: !screen.settings || !screen.settings.deleting
                        text: qsTrId("common_delete")
                        iconName: "delete_forever"
                        variant: VXButton.Ghost
                        ghostColor: VXTheme.errorColor
                        size: VXButton.Small
                        onClicked: screen.settings.deleteAccount()
                    }
                }
            }
        }
    }
}
