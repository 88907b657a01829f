#pragma once
// Publishes the list of saved profiles (loading, the list, or an error) and
// carries out every change to it: repository first, then a reload, then the
// account sync when a user is signed in (ServerSyncHooks). Each step is
// awaited before the next. When a secret the user gave could not be stored,
// secretsNotStored() is emitted so the screen can say so.
#include "base/lifetimes/lazy.h"
#include "core/servers/serversrepository.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <stdexcept>

class Logger;
class ServerSyncHooks;

// The list could not be loaded (the repository could not be created).
class ServersLoadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ServersNotifier : public QObject, public std::enable_shared_from_this<ServersNotifier>
{
    Q_OBJECT
    // True until the first list is published.
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    // The load error's text, "" when there is none.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

public:
    enum class Status { loading, value, error };
    struct State
    {
        Status status = Status::loading;
        QList<ServerModel> servers;
        QString error;
    };

    // repository null: the state becomes an error with `loadError`. The sync
    // hooks are fetched at each change that may reach the account.
    ServersNotifier(std::shared_ptr<ServersRepository> repository, std::shared_ptr<Logger> logger,
                    Lazy<ServerSyncHooks> syncHooks, QString loadError = {});

    const State &state() const { return m_state; }
    bool isLoading() const { return m_state.status == Status::loading; }
    QString errorText() const { return m_state.error; }
    // The current list; empty while loading or after an error.
    QList<ServerModel> servers() const { return m_state.servers; }

    // Waits until the list is loaded; throws ServersLoadError after an error.
    QCoro::Task<QList<ServerModel>> list();

    QCoro::Task<SecretsOutcome> addServer(ServerModel server, ServerSecrets secrets);
    // Saves the profile with updatedAt = now; an empty secret keeps the stored one.
    QCoro::Task<SecretsOutcome> updateServer(ServerModel server, ServerSecrets secrets);
    QCoro::Task<void> removeServer(QString id);
    // Nothing is sent to the account service.
    QCoro::Task<void> clearAll();
    QCoro::Task<void> updateLastConnected(QString id);
    // Reads the stored list again and publishes it (after the account sync
    // wrote profiles through the repository).
    void reload();

Q_SIGNALS:
    // A new state was published.
    void changed();
    // A password or pass phrase handed to addServer/updateServer was not
    // stored; storeUnavailable: there is no secure store on this system.
    void secretsNotStored(const QString &serverId, bool storeUnavailable);

private:
    void publish(State state);
    QCoro::Task<void> pushToSync(ServerModel server);
    void reportSecrets(const QString &serverId, const SecretsOutcome &outcome);
    ServersRepository &repository();

    std::shared_ptr<ServersRepository> m_repository;
    Lazy<ServerSyncHooks> m_syncHooks;
    std::shared_ptr<Logger> m_logger;
    State m_state;
};
