#pragma once
// Owns the signed-in state of the account: restores the session at start-up
// and runs the sign-in, registration, recovery, password change, recovery-key
// set-up and sign-out flows over ApiService, EncryptionService and
// SyncService. Publishes one AuthState record.
//
// The router watches status() and statusChanged(), which is emitted only when
// the status itself changes; screens read `state` (stateChanged on every
// change). Flows never throw: they give false (or none) and put the failure's
// text into the state's error.
#include "authstate.h"
#include "base/lifetimes/lazy.h"
#include "sharedtask.h"
#include "syncrecords.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ApiService;
class EncryptionService;
class SyncService;
class SecureStore;
class SettingsNotifier;
class ServersRepository;
class AccountSessionEvents;
class QQmlEngine;
class QJSEngine;

class AuthNotifier : public QObject, public std::enable_shared_from_this<AuthNotifier>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Auth)
    QML_SINGLETON
    Q_PROPERTY(AuthState state READ state NOTIFY stateChanged)

public:
    // vaultStore: the encryption group. servers: the stored servers, fetched
    // when local data is cleared (opening them may fail; that is logged).
    AuthNotifier(std::shared_ptr<ApiService> api, std::shared_ptr<EncryptionService> vault,
                 std::shared_ptr<SyncService> sync, std::shared_ptr<SecureStore> vaultStore,
                 std::shared_ptr<SettingsNotifier> settings, Lazy<ServersRepository> servers,
                 std::shared_ptr<AccountSessionEvents> events);
    ~AuthNotifier() override;

    // Starts the restore of the session; the provider calls it once.
    void start();
    // Completes when the start-up restore has finished (tests, splash).
    QCoro::Task<void> ready();

    const AuthState &state() const { return m_state; }
    AuthStatus status() const { return m_state.status; }

    QCoro::Task<bool> login(QString email, QString password);
    // The account registration ("register" is a C++ keyword).
    QCoro::Task<bool> registerAccount(QString email, std::optional<QString> name, QString password);
    QCoro::Task<bool> recoverWithKey(QString email, QString newPassword, QString recoveryKey);
    QCoro::Task<bool> changePassword(QString currentPassword, QString newPassword);
    // Always true: the screen never reveals whether the address has an account.
    QCoro::Task<bool> requestPasswordReset(QString email);
    // The new recovery key, or none on any failure (a wrong current password
    // included). Setting one up replaces what can open the vault, so the
    // service wants the current password proven; a restored session does not
    // hold it, hence the screen asks for it first.
    QCoro::Task<std::optional<QString>> setupRecoveryKey(QString currentPassword);
    QCoro::Task<void> logout();
    QCoro::Task<void> refreshUser();
    QCoro::Task<SyncResult> syncNow();
    Q_INVOKABLE void clearError();

    static AuthNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // A new state was published.
    void stateChanged();
    // The status differs from the one before (the router redirects on it).
    void statusChanged(AuthStatus status);

private:
    QCoro::Task<bool> initialize(std::shared_ptr<AuthNotifier> self);
    QCoro::Task<void> startupSync();
    QCoro::Task<SyncResult> runSync(bool incrementalOnly, bool userAsked);
    QCoro::Task<void> syncIgnoringFailures();
    QCoro::Task<void> clearLocalDataIfAccountChanged(QString email);
    QCoro::Task<void> clearLocalData();
    // The signed-in account's e-mail; throws when neither the user record nor
    // the store has one.
    QCoro::Task<QString> accountEmail();
    void signedIn(const QJsonObject &data);
    void startPeriodicSync();
    void reloadServerList();
    void change(const AuthStateChange &change);
    void publish(AuthState next);

    std::shared_ptr<ApiService> m_api;
    std::shared_ptr<EncryptionService> m_vault;
    std::shared_ptr<SyncService> m_sync;
    std::shared_ptr<SecureStore> m_vaultStore;
    std::shared_ptr<SettingsNotifier> m_settings;
    Lazy<ServersRepository> m_servers;
    std::shared_ptr<AccountSessionEvents> m_events;
    AuthState m_state;
    std::optional<SharedTask<bool>> m_ready;
};

// Whether a user is signed in: true exactly while the status is authenticated.
class LoggedInState : public QObject
{
    Q_OBJECT
public:
    explicit LoggedInState(std::shared_ptr<AuthNotifier> auth);
    bool value() const { return m_value; }

Q_SIGNALS:
    void changed(bool loggedIn);

private:
    std::shared_ptr<AuthNotifier> m_auth;
    bool m_value = false;
};
