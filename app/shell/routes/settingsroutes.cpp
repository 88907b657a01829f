/*
 * Adds the settings screen and the trusted servers page. The settings code is given plain structs
 * and functions in place of the auth types: accountState() and syncError() translate the values,
 * while syncNow(), signOut() and deleteAccount() are coroutines started by functions stored in the
 * wrapper's Uses. A change of the auth state reaches the wrapper as a bare notification through
 * accountChanged; the values come from the state function.
 */
#include "featureroutes.h"

#include "../compositionroot.h"
#include "base/logging/debugline.h"
#include "core/platform/folderaccess.h"
#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "core/updates/updatecheck.h"
#include "features/auth/apiservice.h"
#include "features/auth/authnotifier.h"
#include "features/servers/connectionservice.h"
#include "features/settings/settingsscreenwrapper.h"
#include "features/settings/trustedserverscontroller.h"
#include "routepage.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shared/controls/qmlfilepicker.h"
#include "shared/encryption/encryptionservice.h"

#include <QDesktopServices>

namespace {

// Copies the fields out of the current auth state, so a result already handed out does not change
// when the state does; a caller asks again for newer values.
SettingsAccountState accountState(const AuthNotifier &auth)
{
    const AuthState &state = auth.state();
    SettingsAccountState account;
    account.signedIn = state.isAuthenticated();
    account.email = state.email();
    account.isSyncing = state.isSyncing;
    account.lastSyncAt = state.lastSyncAt;
    account.pendingOperations = state.pendingOperations;
    return account;
}

// No code gives no error, and so does a value outside the listed cases, through the last return.
// The outcome's message is passed on separately by syncNow().
std::optional<SettingsSyncError> syncError(const std::optional<SyncErrorCode> &code)
{
    if (!code) return std::nullopt;
    switch (*code) {
    case SyncErrorCode::alreadyRunning: return SettingsSyncError::alreadyRunning;
    case SyncErrorCode::notLoggedIn: return SettingsSyncError::notLoggedIn;
    case SyncErrorCode::vaultLocked: return SettingsSyncError::vaultLocked;
    case SyncErrorCode::offline: return SettingsSyncError::offline;
    }
    return std::nullopt;
}

// Coroutines take what they use by value: the lambdas that start them are gone
// before they finish.
QCoro::Task<SettingsSyncOutcome> syncNow(std::shared_ptr<AuthNotifier> auth)
{
    // The by-value parameter keeps the notifier alive in the coroutine's frame until the sync
    // ends, even if the screen that started it has been closed.
    QCoro::Task<SyncResult> syncing = auth->syncNow();
    const SyncResult result = co_await std::move(syncing);
    co_return SettingsSyncOutcome{result.success, syncError(result.errorCode), result.message};
}

// Signing out clears the local servers, the pending sync operations and the
// connection states (the session's events reload the list).
QCoro::Task<void> signOut(std::shared_ptr<ConnectionService> connection, std::shared_ptr<AuthNotifier> auth)
{
    // The connection is told to close before the logout starts, since the logout removes the
    // server entries it belongs to.
    connection->disconnectCurrent();
    QCoro::Task<void> signingOut = auth->logout();
    co_await std::move(signingOut);
}

// Runs in a fixed order: hash, deletion by the API, then the local clean-up. A failed hash or a
// refused deletion returns false before any local data is touched. The registry is held as a plain
// pointer and has to outlive the coroutine.
QCoro::Task<bool> deleteAccount(ServiceRegistry *services, QString password)
{
    const std::shared_ptr<AuthNotifier> auth = services->get(authProvider);
    const std::shared_ptr<EncryptionService> vault = services->get(encryptionServiceProvider);
    const std::shared_ptr<ApiService> api = services->get(apiServiceProvider);
    // Trimmed and lower-cased, so spellings that differ only in case or outer spaces reach
    // getAuthHash() as the same text. It is read now because the logout below ends the signed-in
    // state.
    const QString email = auth->state().email().trimmed().toLower();
    QString authHash;
    try {
        QCoro::Task<QString> hashing = vault->getAuthHash(password, email);
        authHash = co_await std::move(hashing);
    } catch (const std::exception &) {
        co_return false;
    }
    // The API is given the hash, not the password.
    QCoro::Task<bool> deleting = api->deleteAccount(authHash);
    if (!co_await std::move(deleting)) co_return false;

    // The account is gone: nothing of it may stay on this device.
    services->get(connectionServiceProvider)->disconnectCurrent();
    // A failure here is logged and does not end the function: the account no longer exists, and
    // the logout below still has local data to remove.
    try {
        QCoro::Task<void> clearing = vault->clearAll();
        co_await std::move(clearing);
    } catch (const std::exception &e) {
        debugLine(QStringLiteral("[Settings] could not clear the vault keys: ") + QString::fromUtf8(e.what()));
    }
    // Removes the local servers and the pending sync operations (failures
    // ignored), clears every connection state and starts signed out.
    QCoro::Task<void> signingOut = auth->logout();
    co_await std::move(signingOut);
    // True even when the vault keys could not be cleared, because the result tells whether the
    // account was deleted.
    co_return true;
}

} // namespace

void addSettingsRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    ServiceRegistry *services = &registry;
    routes.add({QStringLiteral("/settings"), QStringLiteral("settings"), routePage("SettingsScreen.qml", "Settings"),
                RouteTransition::slide, [services](const RouteMatch &) -> QObject * {
                    const std::shared_ptr<AuthNotifier> auth = services->get(authProvider);
                    SettingsScreenWrapper::Uses uses;
                    uses.settings = services->get(settingsProvider);
                    uses.router = services->get(appRouterProvider).get();
                    uses.dialogs = std::make_shared<QmlDialogPresenter>();
                    uses.picker = std::make_shared<QmlFilePicker>();
                    // The lambda shares ownership of the notifier, so the reference passed to
                    // accountState() is valid for as long as the wrapper keeps the function.
                    uses.account.state = [auth] { return accountState(*auth); };
                    // The services are looked up when the user signs out and passed by value. The
                    // coroutine's parameters then hold them; the lambda has nothing but the
                    // registry pointer.
                    uses.account.signOut = [services] {
                        return signOut(services->get(connectionServiceProvider), services->get(authProvider));
                    };
                    // The password is moved along into the coroutine's own parameter, so it does
                    // not depend on the caller's string once the hashing suspends.
                    uses.account.deleteAccount = [services](QString password) {
                        return deleteAccount(services, std::move(password));
                    };
                    uses.account.syncNow = [services] { return syncNow(services->get(authProvider)); };
                    // The updater lives for the run; the screen holds it weakly all the same.
                    uses.updates = services->get(updateCheckProvider).get();
                    uses.termsPage = SettingsScreenWrapper::defaultTermsPage();
                    uses.privacyPage = SettingsScreenWrapper::defaultPrivacyPage();
                    uses.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
                    uses.rememberFolder = [](QString path) { return FolderAccess::remember(std::move(path)); };
                    auto *wrapper = new SettingsScreenWrapper(std::move(uses));
                    // The wrapper is the receiver, so Qt drops this connection when the screen is
                    // destroyed, although the notifier lives on for the rest of the run.
                    QObject::connect(auth.get(), &AuthNotifier::stateChanged, wrapper,
                                     &SettingsScreenWrapper::accountChanged);
                    return wrapper;
                }});
    routes.add({QStringLiteral("/settings/trusted-servers"), QStringLiteral("trustedServers"),
                routePage("TrustedServersScreen.qml", "Settings"), RouteTransition::slide,
                [services](const RouteMatch &) -> QObject * {
                    auto *controller = new TrustedServersController(services->get(trustedHostsProvider),
                                                                    std::make_shared<QmlDialogPresenter>());
                    AppRouter *router = services->get(appRouterProvider).get();
                    // The lambda may hold a plain pointer because the router is kept for the run.
                    // "/settings" is the route handed to popOr() as its alternative to popping.
                    controller->setBackAction([router] { router->popOr(QStringLiteral("/settings")); });
                    return controller;
                }});
}
