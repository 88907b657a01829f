#pragma once
// The composition root: every service of the application is built here, once,
// from the services it uses, which it receives through its constructor.
// Nothing below the shell looks a service up.
//  - run: kept for the rest of the run;
//  - watched: rebuilt after its last holder let go (the server list and what
//    hangs off it).
// Tests build their services from the same providers with their own registry
// and replace what they fake with ServiceRegistry::set().
#include "base/lifetimes/serviceregistry.h"

class AccountServiceConfig;
class AccountSessionEvents;
class ApiService;
class AppRouter;
class AuthNotifier;
class Box;
class BoxStore;
class ConnectionService;
class ConsoleService;
class EncryptionService;
class FileOperationsService;
class FilePreviewService;
class KeychainService;
class NodeCapabilitiesNotifier;
class NodeJsService;
class LoggedInState;
class Logger;
class PreviewPresenter;
class FilePropertiesPresenter;
class ProcessActions;
class ProcessLogsNotifier;
class RunningProcessesNotifier;
class SecureStore;
class ServerByIdNotifier;
class ServerConnectionStates;
class ServerSession;
class ServerSyncHooks;
class ServersNotifier;
class ServersRepository;
class SettingsNotifier;
class SyncService;
class TransferEngine;
class TransferQueueService;
class TransferGroups;
class TrustPromptPresenter;
class TrustedHostsService;
class UpdateCheck;
class UpdateNotifier;
struct EngineAvailability;
struct ProcessLogsKey;

// base and engine
extern const Provider<Logger> loggerProvider;                      // run
extern const Provider<BoxStore> boxStoreProvider;                  // run, opened at start-up
extern const ProviderFamily<Box, QString> boxProvider;             // watched; the box store keeps boxes open
extern const Provider<TransferEngine> transferEngineProvider;      // run, loaded at start-up
extern const Provider<EngineAvailability> engineAvailableProvider; // run, set at start-up
// core
extern const ProviderFamily<SecureStore, QString> secureStoreProvider;        // run, one per group
extern const Provider<KeychainService> keychainServiceProvider;               // run
extern const Provider<ServersRepository> serversRepositoryProvider;           // run
extern const Provider<ServerSession> serverSessionProvider;                   // run
extern const Provider<ServerConnectionStates> serverConnectionStatesProvider; // watched
extern const Provider<ServerSyncHooks> serverSyncHooksProvider;               // run
extern const Provider<SettingsNotifier> settingsProvider;                     // run
extern const Provider<AppRouter> appRouterProvider;                           // run
extern const Provider<TrustPromptPresenter> trustPromptPresenterProvider;     // run
extern const Provider<TrustedHostsService> trustedHostsProvider;              // run
extern const Provider<AccountSessionEvents> accountSessionEventsProvider;     // run
// shared
extern const Provider<EncryptionService> encryptionServiceProvider; // run
extern const Provider<PreviewPresenter> previewPresenterProvider;   // run; the QML windows (tests set a scripted one)
extern const Provider<FilePropertiesPresenter> filePropertiesPresenterProvider; // run; the QML dialog (tests set a scripted one)
// features
extern const Provider<AccountServiceConfig> accountServiceConfigProvider;    // run; tests set it
extern const Provider<ApiService> apiServiceProvider;                        // run
extern const Provider<SyncService> syncServiceProvider;                      // run
extern const Provider<AuthNotifier> authProvider;                            // run; starts the session restore
extern const Provider<LoggedInState> isLoggedInProvider;                     // run
extern const Provider<ServersNotifier> serversProvider;                      // watched
extern const ProviderFamily<ServerByIdNotifier, QString> serverByIdProvider; // watched
extern const Provider<ConnectionService> connectionServiceProvider;          // run
extern const Provider<FileOperationsService> fileOperationsServiceProvider;  // run
extern const Provider<FilePreviewService> filePreviewServiceProvider;        // run
extern const Provider<ConsoleService> consoleServiceProvider;                 // run
extern const Provider<NodeJsService> nodeJsServiceProvider;                   // run
extern const ProviderFamily<NodeCapabilitiesNotifier, QString> nodeCapabilitiesProvider; // watched, per server id
extern const ProviderFamily<RunningProcessesNotifier, QString> runningProcessesProvider; // watched; refreshes every 5 s
extern const ProviderFamily<ProcessLogsNotifier, ProcessLogsKey> processLogsProvider;    // watched
extern const Provider<ProcessActions> processActionsProvider;                            // run
extern const Provider<TransferQueueService> transferQueueServiceProvider;    // run; restores the stored queue
extern const Provider<UpdateNotifier> updateProvider;                         // run; starts the automatic checks
extern const Provider<UpdateCheck> updateCheckProvider;                       // run; the same updater, for the settings screen
extern const Provider<TransferGroups> transferGroupsProvider;               // run; folder transfers, beside the queue

// Loads the engine for this run into `registry` (engine and availability).
// Never fails: false means not loaded (one debug line says why).
bool installEngine(ServiceRegistry &registry, const QString &executableFolder);

// Tells the run's single instances where their services come from: the QML
// singletons (Auth, AppSettings, Router). They are
// taken from the registry of the run (ServiceRegistry::instance()) when first
// needed. Start-up and the test runner call it once.
void bindRunInstances();
