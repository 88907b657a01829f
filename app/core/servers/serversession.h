#pragma once
// The one server that is open, or none. Opening reads the server's secrets
// once, builds the engine's parameters once and tests them; the same
// parameters then serve every remote call (browser, queue, console) until
// another server is opened or this one is closed. Being open is an
// application notion: the engine keeps no session for us, and nothing checks
// that the server is still reachable.
#include "base/lifetimes/lazy.h"
#include "engine/enginerecords.h"
#include "servermodel.h"
#include "serversecrets.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class KeychainService;
class TransferEngine;

class ServerSession : public QObject
{
    Q_OBJECT
public:
    ServerSession(std::shared_ptr<KeychainService> keychain, Lazy<TransferEngine> engine);

    // The key a profile logs in with: its trimmed key path, for key
    // authentication over SFTP with a non-empty path; none otherwise (other
    // protocols log in with the password).
    static std::optional<QString> keyPathOf(const ServerModel &server);
    // The engine's form of a profile with its secrets; the only place a
    // profile becomes ConnectionParams. With a key, the pass phrase is the
    // non-empty stored one, else the non-empty password (a pass phrase typed
    // into the password field still works), else none. Over SFTP the
    // ssh-agent choice and the bastion come along; the bastion logs in with
    // the agent and the key, never with the server's password. Throws
    // std::out_of_range for a port outside 1..65535, std::invalid_argument
    // for a jump host that does not read.
    static ConnectionParams connectionParams(const ServerModel &server, const ServerSecrets &secrets);

    // Reads the secrets (the pass phrase only when a key is used), tests the
    // parameters with the engine and, on success, makes the server the open
    // one, replacing any other, and emits changed(). A failed test (the
    // result says why) leaves the open server as it was; engine errors and
    // an out-of-range port propagate.
    QCoro::Task<engine::ConnectionTestResult> open(ServerModel server);
    void disconnect();

    // The open server's parameters; throws NotConnectedError when none is open.
    ConnectionParams params() const;
    std::optional<QString> currentServerId() const;
    bool isOpen(const QString &serverId) const;

Q_SIGNALS:
    // Another server (or none) is open.
    void changed();

private:
    QCoro::Task<ServerSecrets> readSecrets(ServerModel server);

    struct Open
    {
        QString serverId;
        ConnectionParams params;
    };

    std::shared_ptr<KeychainService> m_keychain;
    Lazy<TransferEngine> m_engine;
    std::optional<Open> m_open;
};
