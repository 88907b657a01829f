#pragma once
// The route object of "/settings": shows the settings record and the account
// state to SettingsScreen, writes every change through SettingsNotifier at
// once, and runs the screen's flows: sign-out and account deletion after
// their dialogs, "Sync", the default download folder picker, "Check Now"
// through the updater, the legal pages, and the pages it pushes (sign-in,
// password change, recovery key, trusted servers).
//
// Usable without a window: tests hand it a scripted DialogPresenter and
// FilePicker and an account of their own.
#include "numbersetting.h"
#include "settingsaccount.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppRouter;
class DialogPresenter;
class FilePicker;
class SettingsNotifier;
class UpdateCheck;

class SettingsScreenWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route of /settings")

    // Appearance: 0 system, 1 light, 2 dark.
    Q_PROPERTY(int themeIndex READ themeIndex NOTIFY changed)
    // The language list's labels ("System" first) and the chosen entry (-1: a code the list lacks).
    Q_PROPERTY(QStringList languageLabels READ languageLabels NOTIFY changed)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed)
    // File browser.
    Q_PROPERTY(bool showHiddenFiles READ showHiddenFiles NOTIFY changed)
    Q_PROPERTY(bool confirmDelete READ confirmDelete NOTIFY changed)
    Q_PROPERTY(bool confirmOverwrite READ confirmOverwrite NOTIFY changed)
    // Transfers.
    Q_PROPERTY(NumberSetting *maxConcurrentTransfers READ maxConcurrentTransfers CONSTANT)
    Q_PROPERTY(bool autoRetryFailedTransfers READ autoRetryFailedTransfers NOTIFY changed)
    Q_PROPERTY(NumberSetting *maxRetryAttempts READ maxRetryAttempts CONSTANT)
    // Downloads: the folder, or "Not set".
    Q_PROPERTY(QString downloadFolderText READ downloadFolderText NOTIFY changed)
    Q_PROPERTY(bool downloadFolderSet READ downloadFolderSet NOTIFY changed)
    Q_PROPERTY(bool askDownloadLocation READ askDownloadLocation NOTIFY changed)
    // Notifications and window.
    Q_PROPERTY(bool showTransferNotifications READ showTransferNotifications NOTIFY changed)
    Q_PROPERTY(bool rememberWindowPosition READ rememberWindowPosition NOTIFY changed)
    // Sync.
    Q_PROPERTY(bool autoSyncOnStartup READ autoSyncOnStartup NOTIFY changed)
    Q_PROPERTY(NumberSetting *syncIntervalMinutes READ syncIntervalMinutes CONSTANT)
    // "Last sync: {when}".
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY changed)
    // "{count} pending", "" when nothing waits.
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY changed)
    // Privacy.
    Q_PROPERTY(NumberSetting *clearHistoryAfterDays READ clearHistoryAfterDays CONSTANT)
    // Updates; the section is hidden where the program never updates itself.
    Q_PROPERTY(bool updatesShown READ updatesShown NOTIFY changed)
    Q_PROPERTY(bool checkForUpdates READ checkForUpdates NOTIFY changed)
    Q_PROPERTY(QStringList updateChannelLabels READ updateChannelLabels NOTIFY changed)
    Q_PROPERTY(int updateChannelIndex READ updateChannelIndex NOTIFY changed)
    Q_PROPERTY(QString updateChannelLabel READ updateChannelLabel NOTIFY changed)
    // Advanced.
    Q_PROPERTY(bool debugMode READ debugMode NOTIFY changed)
    Q_PROPERTY(QStringList logLevels READ logLevels CONSTANT)
    Q_PROPERTY(QString logLevel READ logLevel NOTIFY changed)
    // Account.
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The account e-mail, or "User" when unknown.
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    // The delete-account row is busy.
    Q_PROPERTY(bool deleting READ deleting NOTIFY changed)

public:
    struct Uses
    {
        std::shared_ptr<SettingsNotifier> settings;
        AppRouter *router = nullptr;
        std::shared_ptr<DialogPresenter> dialogs;
        std::shared_ptr<FilePicker> picker;
        SettingsAccount account;
        // May be null (no updater in this build or run): the section stays,
        // and "Check Now" says the check could not be made.
        QPointer<UpdateCheck> updates;
        QUrl termsPage;
        QUrl privacyPage;
        // Opens a page in the default browser; false when the system cannot.
        std::function<bool(const QUrl &)> openUrl;
        // Remembers access to a chosen folder; may be empty.
        std::function<QCoro::Task<void>(QString)> rememberFolder;
        std::function<QDateTime()> clock; // empty: the current time
    };
    explicit SettingsScreenWrapper(Uses uses, QObject *parent = nullptr);
    ~SettingsScreenWrapper() override;

    // The vendor's web site from the build (VARNEX_WEB_URL) + "/terms" and "/privacy".
    static QUrl defaultTermsPage();
    static QUrl defaultPrivacyPage();

    int themeIndex() const;
    QStringList languageLabels() const;
    int languageIndex() const;
    QString languageLabel() const;
    bool showHiddenFiles() const;
    bool confirmDelete() const;
    bool confirmOverwrite() const;
    NumberSetting *maxConcurrentTransfers() const { return m_maxConcurrent; }
    bool autoRetryFailedTransfers() const;
    NumberSetting *maxRetryAttempts() const { return m_maxRetries; }
    QString downloadFolderText() const;
    bool downloadFolderSet() const;
    bool askDownloadLocation() const;
    bool showTransferNotifications() const;
    bool rememberWindowPosition() const;
    bool autoSyncOnStartup() const;
    NumberSetting *syncIntervalMinutes() const { return m_syncInterval; }
    QString lastSyncText() const;
    QString pendingText() const;
    bool isSyncing() const;
    NumberSetting *clearHistoryAfterDays() const { return m_clearHistory; }
    bool updatesShown() const;
    bool checkForUpdates() const;
    QStringList updateChannelLabels() const;
    int updateChannelIndex() const;
    QString updateChannelLabel() const;
    bool debugMode() const;
    QStringList logLevels() const;
    QString logLevel() const;
    bool signedIn() const;
    QString accountName() const;
    bool deleting() const { return m_deleting; }

    Q_INVOKABLE void back();
    // Every preference back to its default, at once.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setThemeIndex(int index);
    Q_INVOKABLE void setLanguageIndex(int index);
    Q_INVOKABLE void setShowHiddenFiles(bool value);
    Q_INVOKABLE void setConfirmDelete(bool value);
    Q_INVOKABLE void setConfirmOverwrite(bool value);
    Q_INVOKABLE void setAutoRetryFailedTransfers(bool value);
    Q_INVOKABLE void setAskDownloadLocation(bool value);
    Q_INVOKABLE void setShowTransferNotifications(bool value);
    Q_INVOKABLE void setRememberWindowPosition(bool value);
    Q_INVOKABLE void setAutoSyncOnStartup(bool value);
    Q_INVOKABLE void setCheckForUpdates(bool value);
    Q_INVOKABLE void setUpdateChannelIndex(int index);
    Q_INVOKABLE void setDebugMode(bool value);
    Q_INVOKABLE void setLogLevel(const QString &value);
    Q_INVOKABLE void pickDownloadFolder();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void manageTrustedServers();
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void recoveryKey();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void syncNow();
    // `context`: an item of the screen, whose window the update dialog opens over.
    Q_INVOKABLE void checkNow(QObject *context = nullptr);

    // The awaited flows behind the actions above. false: not confirmed,
    // cancelled or failed (the message says which).
    QCoro::Task<bool> pickDownloadFolderNow();
    QCoro::Task<bool> signOutNow();
    QCoro::Task<bool> deleteAccountNow();
    QCoro::Task<bool> syncNowTask();
    // True when an update was offered (its dialog is then open over `context`'s window).
    QCoro::Task<bool> checkNowTask(QPointer<QObject> context = {});

    // The account state changed (the shell connects the session's signal here).
    void accountChanged();

Q_SIGNALS:
    void changed();

private:
    SettingsAccountState account() const;
    QDateTime now() const;

    Uses m_uses;
    NumberSetting *m_maxConcurrent;
    NumberSetting *m_maxRetries;
    NumberSetting *m_syncInterval;
    NumberSetting *m_clearHistory;
    QTimer m_minuteTimer;
    bool m_deleting = false;
};
