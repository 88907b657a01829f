/*
 * Wires the application's services together. Each provider pairs a name and a lifetime with a
 * factory that fetches its dependencies from the registry when it runs, so definitions may refer
 * to providers further down. Where a factory passes a lazy lookup, the dependency is fetched on
 * use rather than held from the start. Start-up has to open the boxes before settings, the
 * transfer queue and transfer groups are first requested, because their factories check for an
 * open box just once. installEngine() swaps the placeholder engine for the loaded one, and
 * bindRunInstances() gives QML the registry's own objects.
 */
#include "compositionroot.h"

#include "base/lifetimes/qmlsingleton.h"
#include "base/logging/debugline.h"
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/platform/desktopnotifications.h"
#include "core/platform/platforminfo.h"
#include "core/router/approuter.h"
#include "core/secrets/keychainservice.h"
#include "core/secrets/runfallbacksecurestore.h"
#include "core/secrets/securestore.h"
#include "core/servers/serverconnectionstates.h"
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "core/servers/serversynchooks.h"
#include "core/session/accountsessionevents.h"
#include "core/settings/settingsnotifier.h"
#include "core/trust/trustedhostsservice.h"
#include "engine/engineloader.h"
#include "engine/relaycoreengine.h"
#include "engine/transferengine.h"
#include "engine/unavailableengine.h"
#include "features/auth/accountserversynchooks.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/apiservice.h"
#include "features/auth/authnotifier.h"
#include "features/auth/syncservice.h"
#include "features/console/consoleservice.h"
#include "features/browser/fileoperationsservice.h"
#include "features/browser/filepreviewservice.h"
#include "features/nodejs/nodejsnotifiers.h"
#include "features/nodejs/nodejsservice.h"
#include "features/servers/connectionservice.h"
#include "features/servers/secretsnotstorednotice.h"
#include "features/servers/serverbyidnotifier.h"
#include "features/servers/serversnotifier.h"
#include "features/transfers/loginmanagerkeepalive.h"
#include "features/transfers/transferqueueservice.h"
#include "features/updater/updatenotifier.h"
#include "features/updater/updateservice.h"
#include "core/transfers/transfergroups.h"
#include "l10n/l10n.h"
#include "shared/controls/vxsnackbar.h"
#include "shared/encryption/encryptionservice.h"
#include "shared/preview/qmlpreviewpresenter.h"
#include "shared/properties/qmlfilepropertiespresenter.h"
#include "shared/trust/qmltrustpromptpresenter.h"

namespace {

// Long enough to read: it explains why the next start asks to sign in again.
constexpr int runOnlyNoticeMs = 10000;

// Wraps a lookup in a callable, so passing it creates nothing. Both captures are references: the
// registry must outlive every holder of the callable, and the provider must be one of the
// namespace-scope constants, never a temporary.
template <typename T> Lazy<T> lazy(ServiceRegistry &registry, const Provider<T> &provider)
{
    return [&registry, &provider] { return registry.get(provider); };
}

// The instance a watched provider holds now, or none; never creates one.
template <typename T> std::shared_ptr<T> ifAlive(ServiceRegistry &registry, const Provider<T> &provider)
{
    // isAlive() has to come first, because get() on its own would create the instance just to
    // answer the question.
    return registry.isAlive(provider.name) ? registry.get(provider) : nullptr;
}

} // namespace

// ---- base and engine ----------------------------------------------------------

const Provider<Logger> loggerProvider{QStringLiteral("loggerProvider"), Lifetime::run,
                                      [](ServiceRegistry &) { return std::make_shared<Logger>(); }};

// The one store for the run. Code that must not create it as a side effect checks isAlive() with
// this provider's name before calling get().
const Provider<BoxStore> boxStoreProvider{QStringLiteral("boxStoreProvider"), Lifetime::run, [](ServiceRegistry &) {
                                              return std::make_shared<BoxStore>(BoxStore::defaultFolder());
                                          }};

// One entry per box name, opened through the shared store. Being watched, a box is not kept for
// the run by this provider; a service that needs it longer holds the pointer it was given.
const ProviderFamily<Box, QString> boxProvider{
    QStringLiteral("boxProvider"), Lifetime::watched,
    [](ServiceRegistry &registry, const QString &name) { return registry.get(boxStoreProvider)->openBox(name); }};

// The placeholder in force until installEngine() sets the real outcome, so a lookup made earlier
// still yields an engine object rather than null.
const Provider<TransferEngine> transferEngineProvider{
    QStringLiteral("transferEngineProvider"), Lifetime::run,
    [](ServiceRegistry &) -> std::shared_ptr<TransferEngine> { return std::make_shared<UnavailableEngine>(); }};

// Like the engine above, this holds a default until installEngine() stores the actual result.
const Provider<EngineAvailability> engineAvailableProvider{
    QStringLiteral("engineAvailableProvider"), Lifetime::run,
    [](ServiceRegistry &) { return std::make_shared<EngineAvailability>(); }};

// Tries the candidate libraries for this folder and publishes the outcome in two entries, the
// engine and its availability, which must be set together so that they agree. A failed load is not
// fatal: it is logged, and the return value tells the caller.
bool installEngine(ServiceRegistry &registry, const QString &executableFolder)
{
    EngineLoadResult loaded = loadEngine(engineCandidates(executableFolder));
    const bool available = loaded.engine != nullptr;
    if (!available) debugLine(QStringLiteral("[Engine] Transfer engine not loaded: ") + loaded.lastError);
    // Null is never published: after a failed load the users of the engine get an
    // UnavailableEngine. The explicit shared_ptr type gives both branches of the conditional a
    // common type.
    registry.set(transferEngineProvider,
                 available ? loaded.engine : std::shared_ptr<TransferEngine>(std::make_shared<UnavailableEngine>()));
    registry.set(engineAvailableProvider, std::make_shared<EngineAvailability>(EngineAvailability{available}));
    // The engine's own diagnostics join the application's log.
    RelayCoreEngine::forwardLogTo(registry.get(loggerProvider));
    return available;
}

// ---- core ---------------------------------------------------------------------

const ProviderFamily<SecureStore, QString> secureStoreProvider{
    QStringLiteral("secureStoreProvider"), Lifetime::run, [](ServiceRegistry &, const QString &group) {
        // One notice for every group: the user is told once per run.
        static const auto notice = std::make_shared<RunOnlyNotice>([] {
            // The text is looked up when the notice fires, not when the store is made, so it
            // appears in the language in force at that moment.
            VXSnackbar::instance()->show(l10n::text("auth_sessionNotRemembered"), VXSnackbar::Warning, runOnlyNoticeMs);
        });
        // Every group receives the same notice object, since the static above is created only for
        // the first group requested.
        return makeSecureStore(group, notice);
    }};

const Provider<KeychainService> keychainServiceProvider{
    QStringLiteral("keychainServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Credentials have a group of their own, apart from the encryption and default groups that
        // the account services use.
        return std::make_shared<KeychainService>(registry.get(secureStoreProvider, SecureStoreGroups::credentials),
                                                 registry.get(loggerProvider));
    }};

const Provider<ServersRepository> serversRepositoryProvider{
    QStringLiteral("serversRepositoryProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Opens the servers box through boxProvider and passes it on. An exception raised while
        // this is being built reaches whoever asked; serversProvider catches it and turns it into
        // an error text.
        return std::make_shared<ServersRepository>(registry.get(boxProvider, ServersRepository::boxName),
                                                   registry.get(keychainServiceProvider), registry.get(loggerProvider));
    }};

const Provider<ServerSession> serverSessionProvider{
    QStringLiteral("serverSessionProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // The keychain is fetched now but the engine only on use, so a session can be built
        // without touching the engine entry.
        return std::make_shared<ServerSession>(registry.get(keychainServiceProvider),
                                               lazy(registry, transferEngineProvider));
    }};

const Provider<ServerConnectionStates> serverConnectionStatesProvider{
    QStringLiteral("serverConnectionStatesProvider"), Lifetime::watched, [](ServiceRegistry &registry) {
        // The states keep the list they follow alive.
        std::shared_ptr<ServersNotifier> servers = registry.get(serversProvider);
        // The closure owns a strong pointer, which is what keeps the watched list from going away
        // while the states exist. It asks for the servers at each call, so it sees the list as it
        // is then, not a snapshot from creation.
        return std::make_shared<ServerConnectionStates>([servers] { return servers->servers(); });
    }};

const Provider<ServerSyncHooks> serverSyncHooksProvider{
    QStringLiteral("serverSyncHooksProvider"), Lifetime::run,
    [](ServiceRegistry &registry) -> std::shared_ptr<ServerSyncHooks> {
        // Both lookups are deferred for a reason: asking for the login state builds authProvider,
        // whose factory calls start(). Creating the hooks must not set off sign-in work by itself.
        return std::make_shared<AccountServerSyncHooks>(lazy(registry, isLoggedInProvider),
                                                        lazy(registry, syncServiceProvider));
    }};

const Provider<SettingsNotifier> settingsProvider{
    QStringLiteral("settingsProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        const QString box = SettingsNotifier::boxName;
        // Start-up opens the box before anything looks settings up.
        const bool open = registry.isAlive(boxStoreProvider.name) && registry.get(boxStoreProvider)->isBoxOpen(box);
        // The opener and the flag are separate: the flag records whether the box was open at
        // creation, while the callable fetches the box when invoked. It copies the box name but
        // refers to the registry, which must therefore outlive the notifier.
        return std::make_shared<SettingsNotifier>([&registry, box] { return registry.get(boxProvider, box); }, open,
                                                  registry.get(loggerProvider), lazy(registry, transferEngineProvider));
    }};

const Provider<AppRouter> appRouterProvider{QStringLiteral("appRouterProvider"), Lifetime::run,
                                            [](ServiceRegistry &) { return std::make_shared<AppRouter>(nullptr); }};

const Provider<TrustPromptPresenter> trustPromptPresenterProvider{
    QStringLiteral("trustPromptPresenterProvider"), Lifetime::run,
    [](ServiceRegistry &registry) -> std::shared_ptr<TrustPromptPresenter> {
        // The presenter takes the trust service directly. That service is defined below, which
        // works because this factory runs only on a lookup, after all the constants here have been
        // initialized.
        return std::make_shared<QmlTrustPromptPresenter>(registry.get(trustedHostsProvider));
    }};

const Provider<TrustedHostsService> trustedHostsProvider{
    QStringLiteral("trustedHostsProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Store and engine are both deferred, so creating this service, and with it the presenter,
        // neither opens the box store nor needs an engine.
        return std::make_shared<TrustedHostsService>(lazy(registry, boxStoreProvider),
                                                     lazy(registry, transferEngineProvider));
    }};

const Provider<AccountSessionEvents> accountSessionEventsProvider{
    QStringLiteral("accountSessionEventsProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Links account events to the server list without the sender knowing the list. The
        // connections are made before the object is returned, so whoever emits through it finds
        // them in place.
        auto events = std::make_shared<AccountSessionEvents>();
        // Only a list somebody shows needs reloading; states nobody shows are gone already.
        QObject::connect(events.get(), &AccountSessionEvents::storedServersChanged, events.get(), [&registry] {
            if (auto servers = ifAlive(registry, serversProvider)) servers->reload();
        });
        // Clearing the local servers leaves their connection states without an owner, so the
        // states are emptied as well as the list being reloaded. Each is checked separately;
        // either may be absent.
        QObject::connect(events.get(), &AccountSessionEvents::localServersCleared, events.get(), [&registry] {
            if (auto servers = ifAlive(registry, serversProvider)) servers->reload();
            if (auto states = ifAlive(registry, serverConnectionStatesProvider)) states->clearAll();
        });
        return events;
    }};

// ---- shared -------------------------------------------------------------------

const Provider<EncryptionService> encryptionServiceProvider{
    QStringLiteral("encryptionServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Uses the same store instance that authProvider receives for the encryption group, so
        // both see the same stored keys.
        return std::make_shared<EncryptionService>(registry.get(secureStoreProvider, SecureStoreGroups::encryption));
    }};

const Provider<PreviewPresenter> previewPresenterProvider{
    QStringLiteral("previewPresenterProvider"), Lifetime::run,
    [](ServiceRegistry &) -> std::shared_ptr<PreviewPresenter> { return std::make_shared<QmlPreviewPresenter>(); }};

const Provider<FilePropertiesPresenter> filePropertiesPresenterProvider{
    QStringLiteral("filePropertiesPresenterProvider"), Lifetime::run,
    [](ServiceRegistry &) -> std::shared_ptr<FilePropertiesPresenter> {
        return std::make_shared<QmlFilePropertiesPresenter>();
    }};

// ---- features -----------------------------------------------------------------

const Provider<AccountServiceConfig> accountServiceConfigProvider{
    QStringLiteral("accountServiceConfigProvider"), Lifetime::run,
    [](ServiceRegistry &) { return std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromEnvironment()); }};

const Provider<ApiService> apiServiceProvider{
    QStringLiteral("apiServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // The configuration belongs to its run-lifetime provider, so it outlasts the temporary
        // pointer dereferenced here.
        return std::make_shared<ApiService>(registry.get(secureStoreProvider, SecureStoreGroups::defaultGroup),
                                            *registry.get(accountServiceConfigProvider));
    }};

const Provider<SyncService> syncServiceProvider{
    QStringLiteral("syncServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Shares its API service with authProvider and its default-group store with that API
        // service. Giving it separate instances would split state that these services are meant to
        // have in common.
        return std::make_shared<SyncService>(registry.get(apiServiceProvider), registry.get(encryptionServiceProvider),
                                             registry.get(serversRepositoryProvider),
                                             registry.get(keychainServiceProvider),
                                             registry.get(secureStoreProvider, SecureStoreGroups::defaultGroup));
    }};

const Provider<AuthNotifier> authProvider{
    QStringLiteral("authProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Fetching the events object here also creates its connections, so the list reload is
        // wired before start() can cause a signal. The repository is passed as a lookup, unlike
        // the other dependencies.
        auto notifier = std::make_shared<AuthNotifier>(
            registry.get(apiServiceProvider), registry.get(encryptionServiceProvider),
            registry.get(syncServiceProvider), registry.get(secureStoreProvider, SecureStoreGroups::encryption),
            registry.get(settingsProvider), lazy(registry, serversRepositoryProvider),
            registry.get(accountSessionEventsProvider));
        // Runs inside the factory, before the registry has received the notifier. Nothing start()
        // calls synchronously may therefore rely on looking up authProvider.
        notifier->start();
        return notifier;
    }};

// Built on the same AuthNotifier that QML uses, so asking for the login state creates and starts
// that notifier if nobody has yet.
const Provider<LoggedInState> isLoggedInProvider{
    QStringLiteral("isLoggedInProvider"), Lifetime::run,
    [](ServiceRegistry &registry) { return std::make_shared<LoggedInState>(registry.get(authProvider)); }};

const Provider<ServersNotifier> serversProvider{
    QStringLiteral("serversProvider"), Lifetime::watched, [](ServiceRegistry &registry) {
        // Stays null when the repository cannot be built. The notifier is still created and
        // receives the error text instead, so the failure travels to the list as data and does not
        // escape from this lookup.
        std::shared_ptr<ServersRepository> repository;
        QString error;
        try {
            repository = registry.get(serversRepositoryProvider);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        auto notifier = std::make_shared<ServersNotifier>(repository, registry.get(loggerProvider),
                                                          lazy(registry, serverSyncHooksProvider), error);
        // Done for each new instance: the provider is watched, so a list created later needs its
        // own hookup.
        announceSecretsNotStored(*notifier);
        return notifier;
    }};

const ProviderFamily<ServerByIdNotifier, QString> serverByIdProvider{
    QStringLiteral("serverByIdProvider"), Lifetime::watched, [](ServiceRegistry &registry, const QString &id) {
        // Every id follows the one shared list, so the entries for two different servers do not
        // load the list twice.
        return std::make_shared<ServerByIdNotifier>(registry.get(serversProvider), id);
    }};

const Provider<ConnectionService> connectionServiceProvider{
    QStringLiteral("connectionServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // This service lasts for the run while the list and the states are watched. Holding them
        // directly would keep both alive to the end, so it gets lookups and asks when it needs
        // them.
        return std::make_shared<ConnectionService>(
            registry.get(loggerProvider), registry.get(serverSessionProvider),
            ConnectionService::Uses{lazy(registry, transferEngineProvider),
                                    lazy(registry, serverConnectionStatesProvider), lazy(registry, serversProvider),
                                    lazy(registry, trustPromptPresenterProvider)});
    }};

const Provider<FileOperationsService> fileOperationsServiceProvider{
    QStringLiteral("fileOperationsServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        return std::make_shared<FileOperationsService>(
            registry.get(loggerProvider), registry.get(serverSessionProvider), lazy(registry, transferEngineProvider));
    }};

const Provider<FilePreviewService> filePreviewServiceProvider{
    QStringLiteral("filePreviewServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Takes the same file operations service the browser side gets from the registry, along
        // with the same session.
        return std::make_shared<FilePreviewService>(registry.get(loggerProvider),
                                                    registry.get(fileOperationsServiceProvider),
                                                    registry.get(serverSessionProvider));
    }};

const Provider<TransferQueueService> transferQueueServiceProvider{
    QStringLiteral("transferQueueServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        const QString box = TransferQueueService::boxName;
        // Only a box start-up opened: without it the queue runs without persistence.
        const bool open = registry.isAlive(boxStoreProvider.name) && registry.get(boxStoreProvider)->isBoxOpen(box);
        TransferQueueService::Uses uses;
        uses.logger = registry.get(loggerProvider);
        uses.engine = lazy(registry, transferEngineProvider);
        uses.servers = registry.get(serversRepositoryProvider);
        uses.keychain = registry.get(keychainServiceProvider);
        uses.session = registry.get(serverSessionProvider);
        uses.box = open ? registry.get(boxProvider, box) : nullptr;
        uses.settings = registry.get(settingsProvider);
        // A pointer to a single shared instance that the queue does not own, unlike the keep-alive
        // below, which is created just for this queue.
        uses.notifications = &AppNotifications::instance();
        uses.keepAlive = std::make_shared<LoginManagerKeepAlive>(registry.get(loggerProvider));
        // Deferred so that the presenter is created when a transfer first needs to ask, not
        // together with the queue.
        uses.trustPrompt = lazy(registry, trustPromptPresenterProvider);
        return std::make_shared<TransferQueueService>(std::move(uses));
    }};

const Provider<TransferGroups> transferGroupsProvider{
    QStringLiteral("transferGroupsProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Beside the queue's records, in its box (when start-up opened it).
        const QString box = TransferQueueService::boxName;
        // The same test as for the queue, so when start-up opened the box both get it, and
        // otherwise both get null.
        const bool open = registry.isAlive(boxStoreProvider.name) && registry.get(boxStoreProvider)->isBoxOpen(box);
        return std::make_shared<TransferGroups>(open ? registry.get(boxProvider, box) : nullptr);
    }};

const Provider<ConsoleService> consoleServiceProvider{
    QStringLiteral("consoleServiceProvider"), Lifetime::run,
    [](ServiceRegistry &registry) { return std::make_shared<ConsoleService>(lazy(registry, transferEngineProvider)); }};

const Provider<NodeJsService> nodeJsServiceProvider{
    QStringLiteral("nodeJsServiceProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // One service for all servers; the per-server notifiers below share it and supply the
        // server id themselves.
        return std::make_shared<NodeJsService>(registry.get(loggerProvider), lazy(registry, transferEngineProvider));
    }};

const ProviderFamily<NodeCapabilitiesNotifier, QString> nodeCapabilitiesProvider{
    QStringLiteral("nodeCapabilitiesProvider"), Lifetime::watched, [](ServiceRegistry &registry, const QString &id) {
        // One instance per server id. The id goes to the notifier, while the service and the
        // session are common to all of them.
        return std::make_shared<NodeCapabilitiesNotifier>(id, registry.get(nodeJsServiceProvider),
                                                          registry.get(serverSessionProvider));
    }};

const ProviderFamily<RunningProcessesNotifier, QString> runningProcessesProvider{
    QStringLiteral("runningProcessesProvider"), Lifetime::watched, [](ServiceRegistry &registry, const QString &id) {
        return std::make_shared<RunningProcessesNotifier>(id, registry.get(nodeJsServiceProvider),
                                                          registry.get(serverSessionProvider));
    }};

const ProviderFamily<ProcessLogsNotifier, ProcessLogsKey> processLogsProvider{
    QStringLiteral("processLogsProvider"), Lifetime::watched,
    [](ServiceRegistry &registry, const ProcessLogsKey &key) {
        // The key combines pid, pm2 name and server id. As it is not a plain string, the extra
        // function turns it into the text that identifies the entry; two keys with equal text
        // would share one notifier.
        return std::make_shared<ProcessLogsNotifier>(key.pid, key.pm2Name, key.serverId,
                                                     registry.get(nodeJsServiceProvider),
                                                     registry.get(serverSessionProvider));
    },
    [](const ProcessLogsKey &key) { return key.text(); }};

const Provider<ProcessActions> processActionsProvider{
    QStringLiteral("processActionsProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // Only a list somebody shows is read again; the next dashboard reads its own.
        return std::make_shared<ProcessActions>(
            registry.get(nodeJsServiceProvider), registry.get(serverSessionProvider), [&registry](const QString &id) {
                // Must match the registry's naming of family entries, name(key): the id "a1" gives
                // "runningProcessesProvider(a1)". If the two formats drifted apart, isAlive()
                // would answer false and the list would silently stop refreshing after an action.
                const QString key = runningProcessesProvider.name + QLatin1Char('(') + id + QLatin1Char(')');
                if (registry.isAlive(key)) registry.get(runningProcessesProvider, id)->forceRefresh();
            });
    }};

const Provider<UpdateNotifier> updateProvider{
    QStringLiteral("updateProvider"), Lifetime::run, [](ServiceRegistry &registry) {
        // The feed lives under the account service's address.
        const AccountServiceConfig &account = *registry.get(accountServiceConfigProvider);
        UpdateServiceConfig config;
        config.feedBase = account.baseUrl;
        // A problem with the account address is carried along as text, so the update service can
        // be built even when there is no usable address.
        config.feedBaseError = account.error;
        config.version = UpdateServiceConfig::runningVersion();
        config.buildNumber = UpdateServiceConfig::runningBuild();
        config.platform = PlatformInfo::platformName();
        // Version and platform must already be filled in, because the user agent is composed from
        // them.
        config.userAgent = UpdateServiceConfig::userAgentFor(config.version, config.platform);
        config.updatesFolder = UpdateServiceConfig::defaultUpdatesFolder();
        // Detects how this copy is installed once, here; the installer then goes to the update
        // service, which the notifier works through.
        auto installer =
            std::make_shared<UpdateInstaller>(InstallEnvironment::detect(), UpdateInstaller::systemActions());
        auto notifier = std::make_shared<UpdateNotifier>(std::make_shared<UpdateService>(config, installer),
                                                         registry.get(settingsProvider));
        // Automatic checks begin with the first lookup of this provider, not at a separate step,
        // and are started once because the instance lasts for the run.
        notifier->startAutomaticChecks();
        return notifier;
    }};

const Provider<UpdateCheck> updateCheckProvider{
    QStringLiteral("updateCheckProvider"), Lifetime::run,
    [](ServiceRegistry &registry) -> std::shared_ptr<UpdateCheck> { return registry.get(updateProvider); }};

// ---- the run's single instances ---------------------------------------------------

void bindRunInstances()
{
    // Each function looks its object up when called and returns a bare pointer. The registry
    // remains the owner, and the pointer stays valid because all four providers have run lifetime;
    // a watched provider could not be bound this way.
    QmlSingleton<AuthNotifier>::provide([] { return ServiceRegistry::instance().get(authProvider).get(); });
    QmlSingleton<SettingsNotifier>::provide([] { return ServiceRegistry::instance().get(settingsProvider).get(); });
    QmlSingleton<AppRouter>::provide([] { return ServiceRegistry::instance().get(appRouterProvider).get(); });
    QmlSingleton<UpdateNotifier>::provide([] { return ServiceRegistry::instance().get(updateProvider).get(); });
}
