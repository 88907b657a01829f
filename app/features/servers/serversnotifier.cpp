/*
 * Keeps the published profile list in step with the repository and passes changes on to the
 * account. A change waits for the repository, then reload reads the whole list back and publish
 * stores and announces it. Account sync comes last, and a failed push or cloud deletion does not
 * undo the local change. A repository failure, in contrast, reaches the awaiting caller and skips
 * the later steps.
 */
#include "serversnotifier.h"

#include "base/logging/logger.h"
#include "core/servers/serversynchooks.h"

#include "base/utils/signalwait.h"
#include <QTimer>

// The delay lets listeners connect before the first state arrives. With `this` as its context, the
// timer call is dropped if the notifier is destroyed first.
ServersNotifier::ServersNotifier(std::shared_ptr<ServersRepository> repository, std::shared_ptr<Logger> logger,
                                 Lazy<ServerSyncHooks> syncHooks, QString loadError)
    : m_repository(std::move(repository)), m_syncHooks(std::move(syncHooks)), m_logger(std::move(logger))
{
    // Published on the next turn of the event loop, as any asynchronous load.
    QTimer::singleShot(0, this, [this, loadError] {
        if (!m_repository) {
            publish(State{Status::error, {}, loadError});
            return;
        }
        reload();
    });
}

// Called inside the coroutines, so its exception surfaces where their task is awaited.
ServersRepository &ServersNotifier::repository()
{
    if (!m_repository) throw ServersLoadError(m_state.error.toStdString());
    return *m_repository;
}

void ServersNotifier::publish(State state)
{
    // Stored before the signal, as listeners and the loop in list() read m_state in response.
    m_state = std::move(state);
    Q_EMIT changed();
}

void ServersNotifier::reload()
{
    if (!m_repository) return; // the error state stays
    publish(State{Status::value, m_repository->getAllServers(), {}});
}

QCoro::Task<QList<ServerModel>> ServersNotifier::list()
{
    // Keeps the notifier alive while the coroutine is suspended; it is empty, and has no effect,
    // if no shared_ptr owns the object.
    auto self = weak_from_this().lock();
    while (m_state.status == Status::loading) co_await SignalWait::nextEmission(this, &ServersNotifier::changed);
    // The loop ends on an error state too, which must not pass for an empty list.
    if (m_state.status == Status::error) throw ServersLoadError(m_state.error.toStdString());
    // A copy: QCoro moves from an lvalue handed to co_return, which would empty the published list.
    const QList<ServerModel> servers = m_state.servers;
    co_return servers;
}

void ServersNotifier::reportSecrets(const QString &serverId, const SecretsOutcome &outcome)
{
    if (outcome.anyNotStored()) Q_EMIT secretsNotStored(serverId, outcome.storeUnavailable());
}

QCoro::Task<void> ServersNotifier::pushToSync(ServerModel server)
{
    const std::shared_ptr<ServerSyncHooks> hooks = m_syncHooks();
    if (!hooks->isSignedIn()) co_return;
    try {
        // A false result and an exception are both logged and go no further, so an add or update
        // still returns its outcome.
        if (!co_await hooks->pushServer(server))
            m_logger->w(QStringLiteral("Could not push server ") + server.id + QStringLiteral(" to the account"));
    } catch (const std::exception &e) {
        m_logger->w(QStringLiteral("Could not push server ") + server.id + QStringLiteral(" to the account"),
                    QString::fromUtf8(e.what()));
    }
}

QCoro::Task<SecretsOutcome> ServersNotifier::addServer(ServerModel server, ServerSecrets secrets)
{
    auto self = weak_from_this().lock();
    const SecretsOutcome outcome = co_await repository().saveServerWithPassword(server, secrets);
    reload();
    // Reported after the reload, so a listener finds the profile in the list, and before the push,
    // so it need not wait for the account.
    reportSecrets(server.id, outcome);
    co_await pushToSync(server);
    co_return outcome;
}

QCoro::Task<SecretsOutcome> ServersNotifier::updateServer(ServerModel server, ServerSecrets secrets)
{
    auto self = weak_from_this().lock();
    // Stamped before saving, so the repository and the account are handed the same time.
    server.updatedAt = IsoDateTime::now();
    const SecretsOutcome outcome = co_await repository().saveServerWithPassword(server, secrets);
    reload();
    reportSecrets(server.id, outcome);
    co_await pushToSync(server);
    co_return outcome;
}

QCoro::Task<void> ServersNotifier::removeServer(QString id)
{
    auto self = weak_from_this().lock();
    co_await repository().deleteServer(id);
    // Runs before the sign-in check, so the list is refreshed with or without an account.
    reload();
    const std::shared_ptr<ServerSyncHooks> hooks = m_syncHooks();
    if (!hooks->isSignedIn()) co_return;
    try {
        co_await hooks->deleteServerFromCloud(id);
    } catch (const std::exception &) {
        // The account's copy is reconciled by the next sync.
    }
}

QCoro::Task<void> ServersNotifier::clearAll()
{
    auto self = weak_from_this().lock();
    co_await repository().clearAll();
    reload();
}

QCoro::Task<void> ServersNotifier::updateLastConnected(QString id)
{
    auto self = weak_from_this().lock();
    co_await repository().updateLastConnected(id);
    // No account step follows, unlike after an add or update.
    reload();
}
