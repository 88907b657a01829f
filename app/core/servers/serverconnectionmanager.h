#pragma once
// Holds the parameters of the one server that is open, or none. Being
// connected is an application notion: the engine keeps no session for us,
// every call carries these parameters. Nothing checks that the server is
// still reachable.
#include "servermodel.h"
#include "serverconnectioncredentials.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class KeychainService;

class ServerConnectionManager : public QObject
{
    Q_OBJECT
public:
    explicit ServerConnectionManager(std::shared_ptr<KeychainService> keychain);

    const std::optional<ServerConnectionCredentials> &state() const { return m_state; }

    // Reads the server's secrets and makes its record the current one,
    // replacing any other.
    QCoro::Task<void> connect(ServerModel server);
    void disconnect();

    // The current record; throws NotConnectedError when there is none.
    ServerConnectionCredentials credentials() const;
    bool isConnectedTo(const QString &serverId) const;
    std::optional<QString> currentServerId() const;
    QCoro::Task<std::optional<QString>> resolveKeyPassphrase(QString serverId);

Q_SIGNALS:
    // A new record (or none) was published.
    void changed();

private:
    std::shared_ptr<KeychainService> m_keychain;
    std::optional<ServerConnectionCredentials> m_state;
};

