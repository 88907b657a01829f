#pragma once
// What the settings screen shows of the account and the account actions it
// starts, without depending on the account feature: the shell fills it from
// the session and its services.
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

struct SettingsAccountState
{
    bool signedIn = false;
    QString email; // "" when unknown
    bool isSyncing = false;
    std::optional<QDateTime> lastSyncAt;
    int pendingOperations = 0;
};

enum class SettingsSyncError { alreadyRunning, notLoggedIn, vaultLocked, offline };

// The outcome of "Sync" as the screen reports it.
struct SettingsSyncOutcome
{
    bool success = false;
    std::optional<SettingsSyncError> code;
    std::optional<QString> message;
};

struct SettingsAccount
{
    // The account as it stands now; the shell tells the screen when it changes.
    std::function<SettingsAccountState()> state;
    // Signs out: the current connection is closed, the session ended and the
    // local servers and connection states cleared.
    std::function<QCoro::Task<void>()> signOut;
    // Deletes the account proven by `password`; true on success (local data
    // then cleared and the session signed out), false when refused or failed.
    // May throw on an unexpected error.
    std::function<QCoro::Task<bool>(QString password)> deleteAccount;
    std::function<QCoro::Task<SettingsSyncOutcome>()> syncNow;
};
