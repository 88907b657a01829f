/*
 * Runs the account sync as coroutines: syncServers checks the preconditions and holds m_running
 * while run replays the queue, fetches, merges, saves locally and pushes everything back.
 * pushServer and deleteServerFromCloud send one change at once and fall back to the stored queue,
 * which the next run replays. Both push paths build their objects with buildCloudObject, which
 * reads secrets from the keychain, so a run has to store fetched secrets before it builds.
 * Whenever a coroutine waits, other calls can run, which is why the queue is read again before
 * sent entries are removed.
 */
#include "syncservice.h"

#include "apiservice.h"
#include "base/logging/debugline.h"
#include "core/secrets/keychainservice.h"
#include "core/secrets/securestore.h"
#include "core/servers/serversrepository.h"
#include "shared/encryption/encryptionservice.h"

#include <QCoroFuture>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonArray>
#include <QPromise>

namespace {

// For runs that are turned away before they do any work; the error code tells the caller which
// precondition failed.
SyncResult refusal(SyncErrorCode code, const QString &message, bool offline = false)
{
    SyncResult result;
    result.errorCode = code;
    result.message = message;
    result.offline = offline;
    return result;
}

// For runs that broke off with an exception. errorCode stays empty, which sets these results apart
// from refusals.
SyncResult failure(const QString &message, bool offline)
{
    SyncResult result;
    result.message = message;
    result.offline = offline;
    return result;
}

// The same queued change: type, server and data (the time may not read back identically).
bool sameOperation(const PendingSyncOperation &a, const PendingSyncOperation &b)
{
    // If createdAt were compared, a sent operation might not be recognised after the re-read and
    // would be sent again in each run.
    return a.type == b.type && a.serverId == b.serverId && a.serverData == b.serverData;
}

// Bridges Qt's callback lookup to a future that can be awaited. The callback holds the promise by
// shared pointer, so it is still there when the answer arrives.
QCoro::Task<QHostInfo> lookUp(QString host)
{
    auto promise = std::make_shared<QPromise<QHostInfo>>();
    QFuture<QHostInfo> future = promise->future();
    promise->start();
    QHostInfo::lookupHost(host, qApp, [promise](const QHostInfo &info) {
        promise->addResult(info);
        promise->finish();
    });
    co_return co_await future;
}

} // namespace

SyncService::SyncService(std::shared_ptr<ApiService> api, std::shared_ptr<EncryptionService> vault,
                         std::shared_ptr<ServersRepository> repository, std::shared_ptr<KeychainService> keychain,
                         std::shared_ptr<SecureStore> store)
    : m_api(std::move(api)), m_vault(std::move(vault)), m_repository(std::move(repository)),
      m_keychain(std::move(keychain)), m_store(std::move(store))
{}

SyncService::~SyncService() = default;

// ---- online test --------------------------------------------------------------

QCoro::Task<bool> SyncService::isOnline()
{
    // An injected test replaces the whole check, including the shortcut for loopback hosts.
    if (m_onlineTest) co_return co_await m_onlineTest();
    const QString host = m_api->config().host();
    if (host.isEmpty()) co_return false;
    // Loopback hosts and address literals need no name service.
    if (isLoopbackHost(host) || !QHostAddress(host).isNull()) co_return true;
    // A resolved name does not prove that the service answers, so callers still have to handle a
    // failing request.
    const QHostInfo info = co_await lookUp(host);
    // Every lookup failure (unknown host, no resolver reachable) means offline.
    if (info.error() != QHostInfo::NoError) co_return false;
    co_return !info.addresses().isEmpty() && !info.addresses().first().isNull();
}

// ---- queue ------------------------------------------------------------------

QCoro::Task<QList<PendingSyncOperation>> SyncService::readQueue()
{
    const std::optional<QString> text = co_await m_store->read(pendingOperationsKey);
    co_return PendingQueue::parse(text, IsoDateTime::now());
}

QCoro::Task<void> SyncService::writeQueue(QList<PendingSyncOperation> queue)
{
    co_await m_store->write(pendingOperationsKey, PendingQueue::serialize(queue));
}

// Reads the whole stored list, lets PendingQueue::enqueue replace this server's older entry and
// writes the list back.
QCoro::Task<void> SyncService::enqueue(PendingSyncOperation operation)
{
    const QList<PendingSyncOperation> queue = co_await readQueue();
    co_await writeQueue(PendingQueue::enqueue(queue, operation));
}

QCoro::Task<int> SyncService::getPendingOperationsCount()
{
    const QList<PendingSyncOperation> queue = co_await readQueue();
    co_return int(queue.size());
}

QCoro::Task<void> SyncService::clearPendingOperations() { co_await m_store->remove(pendingOperationsKey); }

// Sends each queued operation by itself, so one failure does not hold up the rest. Entries that
// went through are collected in done and removed in a single write at the end.
QCoro::Task<void> SyncService::replayQueue()
{
    const QList<PendingSyncOperation> queue = co_await readQueue();
    QList<PendingSyncOperation> done;
    for (const PendingSyncOperation &op : queue) {
        try {
            if (op.type == SyncOperationType::del) {
                co_await m_api->deleteServer(op.serverId);
            } else if (op.serverData) {
                const QJsonArray one{*op.serverData};
                co_await m_api->syncServers(one);
            }
            // A push without serverData also lands here: there is nothing to send, so it is
            // dropped instead of staying queued for good.
            done << op;
        } catch (const std::exception &) {
            // Stays queued for the next run.
        }
    }
    if (done.isEmpty()) co_return;
    // Re-read: a change queued meanwhile must not be lost with the ones just sent.
    QList<PendingSyncOperation> current = co_await readQueue();
    // Removes by content, not by server id. If a push of A was sent while a newer push of A with
    // other data was queued, the two differ and the newer one stays.
    current.removeIf([&](const PendingSyncOperation &op) {
        return std::any_of(done.cbegin(), done.cend(), [&](const auto &d) { return sameOperation(d, op); });
    });
    co_await writeQueue(current);
}

// ---- cloud objects ------------------------------------------------------------

QCoro::Task<QJsonObject> SyncService::buildCloudObject(ServerModel server)
{
    // Secrets are not part of the model, so they are fetched from the keychain by server id each
    // time an object is built.
    ServerSecrets secrets;
    secrets.password = co_await m_keychain->getPassword(server.id);
    secrets.keyPassphrase = co_await m_keychain->getKeyPassphrase(server.id);
    std::optional<QString> sealed;
    if (m_vault->isUnlocked()) {
        try {
            sealed = m_vault->encryptServerData(ServerConversion::secretObject(server, secrets));
        } catch (const std::exception &) {
            // Sent without secrets rather than not at all.
        }
    }
    co_return ServerConversion::cloudObject(server, sealed);
}

// ---- single changes -------------------------------------------------------------

QCoro::Task<bool> SyncService::pushServer(ServerModel server)
{
    // Nothing is queued in this case; false then means the change was not recorded here, and it is
    // left to a later full run to push the profile.
    if (!m_api->hasAccessToken() || !m_vault->isUnlocked()) co_return false;
    // Built before the online test, so that the request and the queue entry carry the same object.
    const QJsonObject object = co_await buildCloudObject(server);
    if (co_await isOnline()) {
        try {
            const QJsonArray one{object};
            co_await m_api->syncServers(one);
            co_return true;
        } catch (const std::exception &) {
            // Queued below.
        }
    }
    const PendingSyncOperation queued{SyncOperationType::push, server.id, object, IsoDateTime::now()};
    // Reached when offline or after a failed request. Any earlier entry for this server is
    // replaced, including a queued deletion.
    co_await enqueue(queued);
    co_return false;
}

QCoro::Task<bool> SyncService::deleteServerFromCloud(QString serverId)
{
    // The vault does not matter here, because a deletion sends just the id and has nothing to
    // encrypt.
    if (!m_api->hasAccessToken()) co_return false;
    if (co_await isOnline()) {
        try {
            co_await m_api->deleteServer(serverId);
            co_return true;
        } catch (const std::exception &) {
            // Queued below.
        }
    }
    // Takes the place of a queued push for the same server, so a replay does not upload the
    // profile before deleting it.
    const PendingSyncOperation queued{SyncOperationType::del, serverId, std::nullopt, IsoDateTime::now()};
    co_await enqueue(queued);
    co_return false;
}

// ---- the run --------------------------------------------------------------------

QCoro::Task<std::optional<QDateTime>> SyncService::getLastSyncTime()
{
    std::optional<QString> text;
    // An unreadable store, a missing entry and an invalid date all count as "not synced yet", so
    // an incremental run then fetches without a start time.
    try {
        text = co_await m_store->read(lastSyncAtKey);
    } catch (const SecureStoreError &) {
        co_return std::nullopt;
    }
    if (!text) co_return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid()) co_return std::nullopt;
    co_return parsed;
}

QCoro::Task<SyncResult> SyncService::syncServers(bool incrementalOnly)
{
    // Nothing suspends between this check and setting m_running, so two calls on the same thread
    // cannot both get through.
    if (m_running) co_return refusal(SyncErrorCode::alreadyRunning, QStringLiteral("A sync is already running"));
    if (!m_api->hasAccessToken()) co_return refusal(SyncErrorCode::notLoggedIn, QStringLiteral("Not signed in"));
    if (!m_vault->isUnlocked()) co_return refusal(SyncErrorCode::vaultLocked, QStringLiteral("The vault is locked"));

    // Taken before the online test: a second run starting during the lookup is refused too.
    m_running = true;
    SyncResult result;
    try {
        if (!co_await isOnline()) {
            // This return leaves before the common reset at the end, so the flag has to be cleared
            // here; otherwise later runs would be refused as already running.
            m_running = false;
            co_return refusal(SyncErrorCode::offline, QStringLiteral("No connection to the account service"), true);
        }
        result = co_await run(incrementalOnly);
    } catch (const NetworkException &e) {
        // Handled ahead of the general case so that connection trouble is reported with offline
        // set, while other errors leave it false.
        result = failure(QString::fromUtf8(e.what()), true);
    } catch (const std::exception &e) {
        result = failure(QString::fromUtf8(e.what()), false);
    }
    m_running = false;
    co_return result;
}

// Does the work of one run and reports failure by throwing; syncServers turns that into a result.
// Steps completed before an exception are not rolled back.
QCoro::Task<SyncResult> SyncService::run(bool incrementalOnly)
{
    // Replayed before the fetch, so that the fetched state can already reflect these changes. A
    // profile deleted offline could otherwise come back as a remote-only one.
    co_await replayQueue();

    const QList<ServerModel> local = m_repository->getAllServers();
    std::optional<QDateTime> since;
    if (incrementalOnly) since = co_await getLastSyncTime();
    const ServersFetchResult fetched = co_await m_api->fetchServers(since);

    QList<RemoteServer> remote;
    // All objects are converted before any profile or secret is saved, so a SyncFormatError ends
    // the run with the local profiles unchanged.
    for (const QJsonObject &object : fetched.data)
        if (auto converted = ServerConversion::fromCloudObject(object, *m_vault)) remote << *converted;

    const MergeResult merged = ServerConversion::merge(local, remote);
    // Secrets of the copies the merge took; an older remote copy never overwrites newer local secrets.
    for (const RemoteServer &r : remote) {
        if (!merged.takenFromRemote.contains(r.server.id)) continue;
        // A missing or empty secret is not written, so whatever the keychain holds for this server
        // stays.
        if (r.secrets.password && !r.secrets.password->isEmpty())
            co_await m_keychain->storePassword(r.server.id, *r.secrets.password);
        if (r.secrets.keyPassphrase && !r.secrets.keyPassphrase->isEmpty())
            co_await m_keychain->storeKeyPassphrase(r.server.id, *r.secrets.keyPassphrase);
    }
    for (const ServerModel &server : merged.servers) co_await m_repository->saveServer(server);

    QJsonArray objects;
    // Must follow the storing of secrets above, since buildCloudObject reads them back from the
    // keychain. Otherwise a profile just taken from the remote side would be pushed with old or
    // missing secrets.
    for (const ServerModel &server : merged.servers) {
        const QJsonObject object = co_await buildCloudObject(server);
        objects.append(object);
    }
    const ServersPushResult pushed = co_await m_api->pushServers(objects);

    for (const QJsonObject &error : pushed.errors())
        debugLine(QStringLiteral("[Sync] server ") + error.value(QLatin1String("uuid")).toVariant().toString() +
                  QStringLiteral(" rejected: ") + error.value(QLatin1String("error")).toVariant().toString());
    // Comes after the saves, so a profile that was stored again above but is named as deleted in
    // the answer is removed in the end.
    for (const QString &id : pushed.deleted()) co_await m_repository->deleteServer(id);

    // Prefers the push answer's time, then that of the fetch, and uses the local clock only if
    // neither has one.
    const QDateTime syncedAt = pushed.timestamp.value_or(fetched.timestamp.value_or(QDateTime::currentDateTimeUtc()));
    // Written as the last step: if anything before it throws, the old time remains and the next
    // incremental run covers the same span again.
    co_await m_store->write(lastSyncAtKey, syncedAt.toString(Qt::ISODateWithMs));

    SyncResult result;
    result.success = true;
    result.syncedAt = syncedAt;
    co_return result;
}

// ---- periodic sync ----------------------------------------------------------------

void SyncService::startPeriodicSync(int minutes)
{
    // Stopping first means a repeated call replaces the timer instead of adding a second one, and
    // zero or a negative number of minutes switches periodic sync off.
    stopPeriodicSync();
    if (minutes <= 0) return;
    m_timer = new QTimer(this);
    // With the default minute, 15 gives an interval of 900000 ms; the first run starts after one
    // full interval, not at once.
    m_timer->setInterval(m_minute * minutes);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Each tick asks for a full run. A tick that is refused, for example because a run is
        // still going, also emits the signal, with false.
        QCoro::connect(syncServers(false), this,
                       [this](const SyncResult &result) { Q_EMIT periodicSyncFinished(result.success); });
    });
    m_timer->start();
}

void SyncService::stopPeriodicSync()
{
    // Deleting a null pointer does nothing, so this may be called without a timer. The pointer is
    // reset because isPeriodicSyncActive tests it; a run already under way is not cancelled.
    delete m_timer;
    m_timer = nullptr;
}
