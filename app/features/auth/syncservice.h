#pragma once
// Keeps the saved server profiles and the account's copy in agreement. A run
// replays queued changes, fetches, merges by change time, saves locally and
// pushes every profile back in one request; the answer names profiles deleted
// elsewhere. Single changes made while signed in are pushed at once and queued
// ("pending_sync_operations", one per server, kept across restarts) when they
// cannot reach the service. Outcomes are reported only through SyncResult.
#include "serverconversion.h"
#include "syncrecords.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

class ApiService;
class EncryptionService;
class KeychainService;
class SecureStore;
class ServersRepository;

class SyncService : public QObject
{
    Q_OBJECT

public:
    static inline const QString lastSyncAtKey = QStringLiteral("last_sync_at");
    static inline const QString pendingOperationsKey = QStringLiteral("pending_sync_operations");

    // Whether the account service can be reached now.
    using OnlineTest = std::function<QCoro::Task<bool>()>;

    // store: the default group (the sync queue and time).
    SyncService(std::shared_ptr<ApiService> api, std::shared_ptr<EncryptionService> vault,
                std::shared_ptr<ServersRepository> repository, std::shared_ptr<KeychainService> keychain,
                std::shared_ptr<SecureStore> store);
    ~SyncService() override;

    bool isRunning() const { return m_running; }

    QCoro::Task<SyncResult> syncServers(bool incrementalOnly = false);
    // Both need a signed-in account; false means "not sent now" (queued when it was tried).
    QCoro::Task<bool> pushServer(ServerModel server);
    QCoro::Task<bool> deleteServerFromCloud(QString serverId);

    QCoro::Task<std::optional<QDateTime>> getLastSyncTime();
    QCoro::Task<int> getPendingOperationsCount();
    QCoro::Task<void> clearPendingOperations();

    void startPeriodicSync(int minutes);
    void stopPeriodicSync();
    bool isPeriodicSyncActive() const { return m_timer != nullptr; }

    // DNS lookup of the account service's host; loopback hosts are online.
    QCoro::Task<bool> isOnline();
    // Tests: replace the DNS test; shorten the timer's minute.
    void setOnlineTest(OnlineTest test) { m_onlineTest = std::move(test); }
    void setMinuteLength(std::chrono::milliseconds length) { m_minute = length; }

Q_SIGNALS:
    // A run started by the periodic timer finished.
    void periodicSyncFinished(bool success);

private:
    QCoro::Task<void> replayQueue();
    QCoro::Task<QList<PendingSyncOperation>> readQueue();
    QCoro::Task<void> writeQueue(QList<PendingSyncOperation> queue);
    QCoro::Task<void> enqueue(PendingSyncOperation operation);
    QCoro::Task<QJsonObject> buildCloudObject(ServerModel server);
    QCoro::Task<SyncResult> run(bool incrementalOnly);

    std::shared_ptr<ApiService> m_api;
    std::shared_ptr<EncryptionService> m_vault;
    std::shared_ptr<ServersRepository> m_repository;
    std::shared_ptr<KeychainService> m_keychain;
    std::shared_ptr<SecureStore> m_store;
    OnlineTest m_onlineTest;
    bool m_running = false;
    QTimer *m_timer = nullptr;
    std::chrono::milliseconds m_minute = std::chrono::minutes(1);
};
