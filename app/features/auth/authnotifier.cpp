/*
 * Carries an account from start-up to sign-out by running each step as a coroutine and publishing
 * the outcome as one state record. A flow gets keys or hashes from the vault, takes them to the
 * service, then syncs and announces the session through signedIn. State changes all pass through
 * publish, which replaces the record and then emits, so listeners read the new state. The sign-in
 * flows compare the remembered e-mail with the new one before saving it, because that comparison
 * decides whether local servers are removed. Failure texts are carried out of the catch blocks,
 * since C++ forbids co_await inside a handler.
 */
#include "authnotifier.h"

#include "apiservice.h"
#include "base/lifetimes/qmlsingleton.h"
#include "base/logging/debugline.h"
#include "core/secrets/securestore.h"
#include "core/servers/serversrepository.h"
#include "core/session/accountsessionevents.h"
#include "core/settings/settingsnotifier.h"
#include "shared/encryption/encryptionservice.h"
#include "syncservice.h"

#include <QJSEngine>

namespace {

// A flow step that failed for a reason of our own; shown as "Exception: " + message.
class FlowFailure : public std::runtime_error
{
public:
    // The text is stored as UTF-8 and textOf decodes it as UTF-8, so "Invalid recovery key"
    // reaches the state as "Exception: Invalid recovery key".
    explicit FlowFailure(const QString &message) : std::runtime_error(("Exception: " + message).toStdString()) {}
};

const QString resetRequired = QStringLiteral("E2EE_RESET_REQUIRED");

// The vault's hash and the service request must get the same spelling, so every flow that takes a
// typed e-mail passes it through here first.
QString normalEmail(const QString &email) { return email.trimmed().toLower(); }

std::optional<QJsonObject> userOf(const QJsonObject &data)
{
    // A missing key gives an undefined value, which is not an object, so it ends as none just like
    // a value of the wrong type.
    const QJsonValue user = data.value(QLatin1String("user"));
    if (user.isObject()) return user.toObject();
    return std::nullopt;
}

QString textOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

LoggedInState::LoggedInState(std::shared_ptr<AuthNotifier> auth) : m_auth(std::move(auth))
{
    // The signal reports later changes only, so the starting value has to be read here.
    m_value = m_auth->status() == AuthStatus::authenticated;
    connect(m_auth.get(), &AuthNotifier::statusChanged, this, [this](AuthStatus status) {
        const bool value = status == AuthStatus::authenticated;
        // Going from unknown to unauthenticated changes the status but not this value: it stays
        // false and nothing is emitted.
        if (value == m_value) return;
        m_value = value;
        Q_EMIT changed(value);
    });
}

AuthNotifier::AuthNotifier(std::shared_ptr<ApiService> api, std::shared_ptr<EncryptionService> vault,
                           std::shared_ptr<SyncService> sync, std::shared_ptr<SecureStore> vaultStore,
                           std::shared_ptr<SettingsNotifier> settings, Lazy<ServersRepository> servers,
                           std::shared_ptr<AccountSessionEvents> events)
    : m_api(std::move(api)), m_vault(std::move(vault)), m_sync(std::move(sync)), m_vaultStore(std::move(vaultStore)),
      m_settings(std::move(settings)), m_servers(std::move(servers)), m_events(std::move(events))
{}

AuthNotifier::~AuthNotifier()
{
    if (m_sync) m_sync->stopPeriodicSync();
}

AuthNotifier *AuthNotifier::create(QQmlEngine *, QJSEngine *) { return QmlSingleton<AuthNotifier>::create(); }

// ---- state --------------------------------------------------------------------

void AuthNotifier::publish(AuthState next)
{
    // The old status is taken before the record is replaced; afterwards there would be nothing
    // left to compare with.
    const AuthStatus before = m_state.status;
    m_state = std::move(next);
    Q_EMIT stateChanged();
    if (m_state.status != before) Q_EMIT statusChanged(m_state.status);
}

void AuthNotifier::change(const AuthStateChange &change) { publish(m_state.copyWith(change)); }

// An empty change is enough, because copyWith drops the error whenever the change does not set
// one.
void AuthNotifier::clearError() { change(AuthStateChange()); }

void AuthNotifier::signedIn(const QJsonObject &data)
{
    // An answer without a user object sets the record to none; syncNow fetches it later, and until
    // then accountEmail falls back to the remembered address.
    change(AuthStateChange().status(AuthStatus::authenticated).user(userOf(data)).isLoading(false).isOffline(false));
    startPeriodicSync();
}

void AuthNotifier::startPeriodicSync() { m_sync->startPeriodicSync(m_settings->state().syncIntervalMinutes); }

void AuthNotifier::reloadServerList() { Q_EMIT m_events->storedServersChanged(); }

// ---- start-up -------------------------------------------------------------------

void AuthNotifier::start()
{
    // The running task holds a shared pointer to this object, so the notifier must already be
    // owned by a shared_ptr when this is called. A second call finds m_ready set and does nothing.
    if (!m_ready) m_ready = SharedTask<bool>::start(initialize(shared_from_this()));
}

QCoro::Task<void> AuthNotifier::ready()
{
    // Before start() there is nothing to wait for, so this completes at once. The copy taken below
    // lives in the coroutine's own frame and does not depend on the member while waiting.
    if (!m_ready) co_return;
    const SharedTask<bool> init = *m_ready;
    co_await init.result();
}

// Decides the first status. No token means signed out; a token with a restored vault means
// authenticated, first with the remembered e-mail alone and then with the service's record. The
// self parameter is not used in the body: it keeps the notifier alive across the awaits.
QCoro::Task<bool> AuthNotifier::initialize(std::shared_ptr<AuthNotifier> self)
{
    try {
        co_await m_api->loadTokens();
        if (!m_api->hasAccessToken()) {
            publish(AuthState::signedOut());
            co_return true;
        }
        if (!co_await m_vault->restoreFromStorage()) {
            // A session that cannot decrypt is no session.
            co_await m_api->clearTokens();
            publish(AuthState::signedOut());
            co_return true;
        }
        const std::optional<QString> email = co_await m_api->getLastUserEmail();
        std::optional<QJsonObject> user;
        if (email) user = QJsonObject{{QStringLiteral("email"), *email}};
        // Published before the service is asked, so screens can show the account at once. If
        // refreshUser then finds the service unreachable, its change does not set the user and
        // this e-mail-only record stays.
        change(AuthStateChange().status(AuthStatus::authenticated).user(user));
        co_await refreshUser();
        // refreshUser may just have signed the user out, and then no sync may run or be scheduled.
        if (m_state.status == AuthStatus::authenticated) co_await startupSync();
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] init failed: ") + textOf(e));
        // Only a failure that came before a status was published needs a decision here. A later
        // one, for example in startupSync, leaves the authenticated state as it is.
        if (m_state.status == AuthStatus::unknown) {
            if (m_api->hasAccessToken())
                change(AuthStateChange().status(AuthStatus::authenticated).isOffline(true));
            else
                publish(AuthState::signedOut());
        }
    }
    co_return true;
}

// Shows the stored sync time and pending count first, then syncs if the setting allows it and
// refreshUser did not mark the state offline. The periodic sync is started in either case.
QCoro::Task<void> AuthNotifier::startupSync()
{
    const std::optional<QDateTime> lastSyncAt = co_await m_sync->getLastSyncTime();
    const int pending = co_await m_sync->getPendingOperationsCount();
    change(AuthStateChange().lastSyncAt(lastSyncAt).pendingOperations(pending));
    if (m_settings->state().autoSyncOnStartup && !m_state.isOffline) co_await runSync(true, false);
    startPeriodicSync();
}

// ---- sync ---------------------------------------------------------------------------

QCoro::Task<SyncResult> AuthNotifier::runSync(bool incrementalOnly, bool userAsked)
{
    change(AuthStateChange().isSyncing(true));
    const SyncResult result = co_await m_sync->syncServers(incrementalOnly);
    std::optional<int> pending;
    // Counted again because the sync may have worked off pending operations. A failure here must
    // not turn a finished sync into a failed one.
    try {
        pending = co_await m_sync->getPendingOperationsCount();
    } catch (const std::exception &) {
        // The count shown stays as it was.
    }
    AuthStateChange done;
    done.isSyncing(false);
    if (pending) done.pendingOperations(*pending);
    // Set only when there is a time: the setter also accepts none, which would erase the last
    // known one.
    if (result.syncedAt) done.lastSyncAt(result.syncedAt);
    // A background sync can switch the offline mark on but not off. With isOffline true and
    // result.offline false, the mark stays after a timed or start-up run, while syncNow clears it.
    if (userAsked || result.offline) done.isOffline(result.offline);
    change(done);
    if (result.success) reloadServerList();
    co_return result;
}

// A sync can fail by its result or by throwing; both end in the log, so a sign-in that the service
// has accepted still completes.
QCoro::Task<void> AuthNotifier::syncIgnoringFailures()
{
    try {
        const SyncResult result = co_await runSync(false, false);
        if (!result.success)
            debugLine(QStringLiteral("[Auth] sync after sign-in failed: ") + result.message.value_or(QString()));
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] sync after sign-in failed: ") + textOf(e));
    }
}

QCoro::Task<SyncResult> AuthNotifier::syncNow()
{
    const SyncResult result = co_await runSync(false, true);
    if (result.success && !m_state.user) co_await refreshUser();
    co_return result;
}

// ---- session ----------------------------------------------------------------------

QCoro::Task<void> AuthNotifier::refreshUser()
{
    std::optional<QJsonObject> user;
    bool sessionEnded = false;
    try {
        user = co_await m_api->getCurrentUser();
    } catch (const ApiException &e) {
        sessionEnded = e.statusCode() == 401 || e.statusCode() == 403;
    } catch (const std::exception &) {}
    if (user) {
        change(AuthStateChange().status(AuthStatus::authenticated).user(user).isOffline(false));
        co_return;
    }
    if (!sessionEnded) {
        change(AuthStateChange().status(AuthStatus::authenticated).isOffline(true));
        co_return;
    }
    debugLine(QStringLiteral("[Auth] session ended by the service"));
    // The timer stops first so that no periodic sync starts while the vault is being locked.
    // Signed out is published last, after the clean-up. Unlike logout, this leaves the local
    // servers in place; the next sign-in decides about them by comparing e-mails.
    m_sync->stopPeriodicSync();
    co_await m_vault->lock();
    try {
        co_await m_api->clearTokens();
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] could not remove the tokens: ") + textOf(e));
    }
    publish(AuthState::signedOut());
}

QCoro::Task<void> AuthNotifier::clearLocalData()
{
    // Each step has its own try, so servers that cannot be opened or removed do not keep the
    // pending operations from being cleared.
    try {
        const std::shared_ptr<ServersRepository> servers = m_servers();
        co_await servers->clearAll();
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] could not remove the local servers: ") + textOf(e));
    }
    Q_EMIT m_events->localServersCleared();
    try {
        co_await m_sync->clearPendingOperations();
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] could not clear the pending sync operations: ") + textOf(e));
    }
}

QCoro::Task<void> AuthNotifier::clearLocalDataIfAccountChanged(QString email)
{
    std::optional<QString> last;
    try {
        last = co_await m_api->getLastUserEmail();
    } catch (const std::exception &) {
        co_return;
    }
    // With no remembered address there is no other account to tell apart, so nothing is removed.
    // Letter case does not count as a difference.
    if (!last || last->compare(email, Qt::CaseInsensitive) == 0) co_return;
    debugLine(QStringLiteral("[Auth] another account signs in: removing the local servers"));
    co_await clearLocalData();
}

// ---- flows ----------------------------------------------------------------------------

QCoro::Task<bool> AuthNotifier::login(QString emailIn, QString password)
{
    auto self = shared_from_this();
    const QString email = normalEmail(emailIn);
    change(AuthStateChange().isLoading(true));
    QString failure;
    try {
        const QString authHash = co_await m_vault->getAuthHash(password, email);
        QJsonObject data;
        bool resetPath = false;
        try {
            data = co_await m_api->loginWithE2EE(authHash, email);
        } catch (const ApiException &e) {
            // Both the status and the error code must match; any other refusal goes on to the
            // outer handler as a normal login failure.
            if (e.statusCode() != 409 || e.error() != resetRequired) throw;
            resetPath = true;
        }
        if (resetPath) {
            // The password was reset on the web: the old vault is gone, start a new one.
            debugLine(QStringLiteral("[Auth] vault reset required: creating a new vault"));
            co_await clearLocalDataIfAccountChanged(email);
            const EncryptionSetupResult setup = co_await m_vault->initializeForNewUser(password, email);
            data =
                co_await m_api->resetLogin(setup.authHash, email, setup.encryptedSymmetricKey, setup.keySalt, password);
        } else {
            co_await clearLocalDataIfAccountChanged(email);
            // Stays none when the answer carries no wrapped key; unlock is then called without
            // one.
            std::optional<QString> wrapped;
            const QJsonValue e2ee = data.value(QLatin1String("e2ee"));
            if (e2ee.isObject()) {
                const QJsonValue key = e2ee.toObject().value(QLatin1String("encrypted_symmetric_key"));
                if (key.isString()) wrapped = key.toString();
            }
            if (!co_await m_vault->unlock(password, email, wrapped))
                throw FlowFailure(QStringLiteral("Failed to unlock encryption vault"));
        }
        co_await m_api->saveLastUserEmail(email);
        co_await syncIgnoringFailures();
        signedIn(data);
        co_return true;
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    debugLine(QStringLiteral("[Auth] login failed: ") + failure);
    // The failure may come after the service accepted the login, for example when the vault does
    // not unlock, so vault and tokens are both reset. An error while clearing is swallowed to keep
    // the first failure's text for the screen.
    co_await m_vault->lock();
    try {
        co_await m_api->clearTokens();
    } catch (const std::exception &) {}
    change(AuthStateChange().status(AuthStatus::unauthenticated).error(failure).isLoading(false));
    co_return false;
}

QCoro::Task<bool> AuthNotifier::registerAccount(QString emailIn, std::optional<QString> nameIn, QString password)
{
    auto self = shared_from_this();
    const QString email = normalEmail(emailIn);
    std::optional<QString> name;
    // A blank name is sent as none: "  Home " becomes "Home", and "   " is left out.
    if (nameIn && !nameIn->trimmed().isEmpty()) name = nameIn->trimmed();
    change(AuthStateChange().isLoading(true));
    QString failure;
    try {
        // The vault comes first because the request carries its hash, wrapped key and salt.
        const EncryptionSetupResult setup = co_await m_vault->initializeForNewUser(password, email);
        const QJsonObject data =
            co_await m_api->registerWithE2EE(setup.authHash, email, setup.encryptedSymmetricKey, setup.keySalt, name);
        // Reached only once the service has accepted the account, so a refused registration leaves
        // the stored servers alone.
        co_await clearLocalDataIfAccountChanged(email);
        co_await m_api->saveLastUserEmail(email);
        co_await syncIgnoringFailures();
        signedIn(data);
        co_return true;
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    debugLine(QStringLiteral("[Auth] registration failed: ") + failure);
    co_await m_vault->lock();
    change(AuthStateChange().status(AuthStatus::unauthenticated).error(failure).isLoading(false));
    co_return false;
}

QCoro::Task<bool> AuthNotifier::recoverWithKey(QString emailIn, QString newPassword, QString recoveryKey)
{
    auto self = shared_from_this();
    const QString email = normalEmail(emailIn);
    change(AuthStateChange().isLoading(true));
    QString failure;
    try {
        // The service is sent this hash rather than the recovery key, once to fetch the wrapped
        // vault key and again to set the new credentials.
        const QString keyHash = EncryptionService::computeRecoveryKeyHash(recoveryKey);
        const QJsonObject answer = co_await m_api->getRecoveryVaultKey(email, keyHash);
        const QJsonValue blob =
            answer.value(QLatin1String("data")).toObject().value(QLatin1String("recovery_encrypted_vault_key"));
        // A missing or mistyped "data" reads as an empty object, so every malformed answer arrives
        // here too.
        if (!blob.isString()) throw FlowFailure(QStringLiteral("Invalid recovery key"));
        co_await clearLocalDataIfAccountChanged(email);
        if (!co_await m_vault->unlockWithRecoveryKey(recoveryKey, blob.toString()))
            throw FlowFailure(QStringLiteral("Invalid recovery key"));
        // Needs the vault opened by the recovery key just above; the result ties the same account
        // to the new password.
        const EncryptionSetupResult setup = co_await m_vault->changePassword(newPassword, email);
        const QJsonObject data =
            co_await m_api->recoverWithKey(email, setup.keySalt, setup.authHash, setup.encryptedSymmetricKey, keyHash);
        co_await m_api->saveLastUserEmail(email);
        co_await syncIgnoringFailures();
        signedIn(data);
        co_return true;
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    debugLine(QStringLiteral("[Auth] recovery failed: ") + failure);
    co_await m_vault->lock();
    change(AuthStateChange().status(AuthStatus::unauthenticated).error(failure).isLoading(false));
    co_return false;
}

QCoro::Task<bool> AuthNotifier::changePassword(QString currentPassword, QString newPassword)
{
    auto self = shared_from_this();
    change(AuthStateChange().isLoading(true));
    QString failure;
    std::optional<QString> previousBlob;
    bool keysChangedLocally = false;
    const std::shared_ptr<SecureStore> vaultStore = m_vaultStore;
    try {
        const QString email = co_await accountEmail();
        const std::optional<QString> currentAuthHash = co_await m_vault->currentAuthHash(currentPassword, email);
        // A wrong current password returns false with no error text, whereas other failures leave
        // their text in the state.
        if (!currentAuthHash) {
            change(AuthStateChange().isLoading(false));
            co_return false;
        }
        // Must be read before the vault changes the password, as it is the copy written back when
        // the service refuses the new keys.
        previousBlob = co_await vaultStore->read(EncryptionService::encryptedSymKeyKey);
        const EncryptionSetupResult setup = co_await m_vault->changePassword(newPassword, email);
        keysChangedLocally = true;
        co_await m_api->updateE2EEKeys(setup.authHash, setup.encryptedSymmetricKey, *currentAuthHash);
        change(AuthStateChange().isLoading(false));
        co_return true;
    } catch (const std::exception &e) {
        failure = textOf(e);
    }
    // Nothing is restored when the failure came before the local change. The user stays signed in
    // on this path, so the vault is not locked.
    if (keysChangedLocally && previousBlob) {
        // The service kept the old password: so does this device.
        try {
            co_await vaultStore->write(EncryptionService::encryptedSymKeyKey, *previousBlob);
        } catch (const std::exception &e) {
            debugLine(QStringLiteral("[Auth] could not restore the wrapped vault key: ") + textOf(e));
        }
    }
    change(AuthStateChange().error(failure).isLoading(false));
    co_return false;
}

QCoro::Task<QString> AuthNotifier::accountEmail()
{
    // The user record can be missing, for instance after an offline start, hence the second
    // source.
    QString email = m_state.email();
    if (email.isEmpty()) {
        const std::optional<QString> last = co_await m_api->getLastUserEmail();
        email = last.value_or(QString());
    }
    if (email.isEmpty()) throw FlowFailure(QStringLiteral("User email not found"));
    co_return email;
}

QCoro::Task<bool> AuthNotifier::requestPasswordReset(QString email)
{
    try {
        co_await m_api->requestPasswordReset(normalEmail(email));
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] password reset request failed: ") + textOf(e));
    }
    co_return true;
}

// Works outside the published state: it sets neither isLoading nor an error, and a failure is only
// logged. The key is returned only after the service has accepted its hash and the wrapped vault
// key.
QCoro::Task<std::optional<QString>> AuthNotifier::setupRecoveryKey(QString currentPassword)
{
    auto self = shared_from_this();
    try {
        const QString key = EncryptionService::generateRecoveryKey();
        const QString hash = EncryptionService::computeRecoveryKeyHash(key);
        const QString wrapped = m_vault->encryptVaultKeyWithRecoveryKey(key);
        const QString email = co_await accountEmail();
        // Checked here first: a mistyped password costs no request and no failed attempt on the service.
        const std::optional<QString> currentAuthHash = co_await m_vault->currentAuthHash(currentPassword, email);
        if (!currentAuthHash) throw FlowFailure(QStringLiteral("Invalid password"));
        co_await m_api->setupRecoveryKey(wrapped, hash, *currentAuthHash);
        co_return key;
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] recovery key set-up failed: ") + textOf(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> AuthNotifier::logout()
{
    auto self = shared_from_this();
    m_sync->stopPeriodicSync();
    co_await m_vault->lock();
    co_await clearLocalData();
    // A failing service call must not hold the user in the session, so signed out is published
    // regardless.
    try {
        co_await m_api->logout();
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Auth] could not remove the tokens: ") + textOf(e));
    }
    publish(AuthState::signedOut());
}
