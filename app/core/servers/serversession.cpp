/*
 * Turns a profile and its stored secrets into engine parameters, has the engine test them, and
 * remembers them with the server's id while that server is open. open() drives this: it awaits
 * readSecrets(), passes the result through connectionParams() and replaces m_open only after a
 * successful test. Reading the secrets and building the parameters both ask keyPathOf() whether a
 * key is in play, so the two cannot disagree. The getters look at m_open alone and never go back
 * to the keychain.
 */
#include "serversession.h"

#include "core/secrets/keychainservice.h"
#include "engine/transferengine.h"
#include "jumphost.h"
#include "notconnectederror.h"

#include <QPointer>
#include <stdexcept>
#include <string>

namespace {
std::optional<QString> nonEmpty(const std::optional<QString> &value)
{
    if (value && !value->isEmpty()) return value;
    return std::nullopt;
}
} // namespace

ServerSession::ServerSession(std::shared_ptr<KeychainService> keychain, Lazy<TransferEngine> engine)
    : m_keychain(std::move(keychain)), m_engine(std::move(engine))
{}

std::optional<QString> ServerSession::keyPathOf(const ServerModel &server)
{
    if (server.authMethod != AuthMethod::privateKey || server.protocol != Protocol::sftp) return std::nullopt;
    const QString trimmed = server.privateKeyPath.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

ConnectionParams ServerSession::connectionParams(const ServerModel &server, const ServerSecrets &secrets)
{
    ConnectionParams p;
    p.host = server.host;
    if (server.port == 0) throw std::out_of_range("The port must be between 1 and 65535, not 0");
    p.port = server.port;
    p.protocol = protocolName(server.protocol);
    p.username = server.username;
    p.password = secrets.password.value_or(QString());
    p.keyPath = keyPathOf(server);
    if (p.keyPath) {
        // nonEmpty() turns an empty text into none, which lets the next line fall back: an empty
        // stored pass phrase with the password "abc" gives the pass phrase "abc".
        p.keyPassphrase = nonEmpty(secrets.keyPassphrase);
        if (!p.keyPassphrase) p.keyPassphrase = nonEmpty(secrets.password);
    }
    // A jump host left in a profile of another protocol is not even parsed, so it cannot make the
    // call throw.
    if (server.protocol != Protocol::sftp) return p;
    p.useAgent = server.useAgent;
    if (server.proxyJump) {
        const std::optional<JumpHost> hop = JumpHost::parse(*server.proxyJump);
        if (!hop) throw std::invalid_argument("The jump host \"" + server.proxyJump->toStdString() + "\" is not of the form user@host:port");
        // The bastion gets the agent and the key file, never the server's
        // password: that one is for the server alone.
        JumpParams jump;
        jump.host = hop->host;
        jump.port = hop->port;
        // A hop written without a user logs in under the server's own user name.
        jump.username = hop->user.isEmpty() ? server.username : hop->user;
        jump.keyPath = p.keyPath;
        jump.keyPassphrase = p.keyPassphrase;
        jump.useAgent = server.useAgent;
        p.jump = jump;
    }
    return p;
}

QCoro::Task<ServerSecrets> ServerSession::readSecrets(ServerModel server)
{
    ServerSecrets secrets;
    secrets.password = co_await m_keychain->getPassword(server.id);
    if (keyPathOf(server)) secrets.keyPassphrase = co_await m_keychain->getKeyPassphrase(server.id);
    co_return secrets;
}

QCoro::Task<engine::ConnectionTestResult> ServerSession::open(ServerModel server)
{
    // The session may be destroyed while this coroutine waits for the engine. The guard then reads
    // null, and m_open and changed() are reached only after checking it.
    const QPointer<ServerSession> guard(this);
    const ConnectionParams params = connectionParams(server, co_await readSecrets(server));
    if (!guard) co_return engine::ConnectionTestResult{false, QStringLiteral("Closed"), {}, {}, {}};
    const engine::ConnectionTestResult result = co_await m_engine()->testConnection(params);
    if (!guard || !result.success) co_return result;
    m_open = Open{server.id, params};
    Q_EMIT changed();
    co_return result;
}

void ServerSession::disconnect()
{
    // changed() follows even when no server was open, so a receiver must not take it as proof of a
    // difference.
    m_open.reset();
    Q_EMIT changed();
}

ConnectionParams ServerSession::params() const
{
    if (!m_open) throw NotConnectedError();
    return m_open->params;
}

std::optional<QString> ServerSession::currentServerId() const
{
    if (!m_open) return std::nullopt;
    return m_open->serverId;
}

bool ServerSession::isOpen(const QString &serverId) const { return m_open && m_open->serverId == serverId; }
