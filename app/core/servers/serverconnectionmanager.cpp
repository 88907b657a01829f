/*
 * Opening a server gathers its secrets from the keychain into one record, which the getters read
 * until disconnect() clears it. connect() suspends while the keychain answers, and m_state keeps
 * its former value until the new record is complete. Both connect() and disconnect() emit
 * changed() after updating m_state, so a listener reads the new state.
 */
#include "serverconnectionmanager.h"

#include "notconnectederror.h"
#include <QPointer>
#include "core/secrets/keychainservice.h"

ServerConnectionManager::ServerConnectionManager(std::shared_ptr<KeychainService> keychain)
    : m_keychain(std::move(keychain))
{
}

QCoro::Task<void> ServerConnectionManager::connect(ServerModel server)
{
    const QPointer<ServerConnectionManager> guard(this);
    const std::optional<QString> password = co_await m_keychain->getPassword(server.id);
    std::optional<QString> keyPath;
    std::optional<QString> keyPassphrase;
    if (server.authMethod == AuthMethod::privateKey) {
        // A missing or blank path leaves both key fields unset, and the pass phrase is then not
        // looked up.
        const QString trimmed = server.privateKeyPath.value_or(QString()).trimmed();
        if (!trimmed.isEmpty()) {
            keyPath = trimmed;
            keyPassphrase = co_await m_keychain->resolveKeyPassphrase(server.id);
        }
    }
    // The manager may be destroyed while a read is suspended, so this is checked before m_state is
    // written and the signal emitted.
    if (!guard) co_return;
    m_state = ServerConnectionCredentials{server.id,
                                          server.host,
                                          server.port,
                                          protocolName(server.protocol),
                                          server.username,
                                          password.value_or(QString()),
                                          keyPath,
                                          keyPassphrase};
    Q_EMIT changed();
}

void ServerConnectionManager::disconnect()
{
    m_state.reset();
    Q_EMIT changed();
}

ServerConnectionCredentials ServerConnectionManager::credentials() const
{
    if (!m_state) throw NotConnectedError();
    return *m_state;
}

bool ServerConnectionManager::isConnectedTo(const QString &serverId) const
{
    return m_state && m_state->serverId == serverId;
}

std::optional<QString> ServerConnectionManager::currentServerId() const
{
    if (!m_state) return std::nullopt;
    return m_state->serverId;
}

QCoro::Task<std::optional<QString>> ServerConnectionManager::resolveKeyPassphrase(QString serverId)
{
    co_return co_await m_keychain->resolveKeyPassphrase(serverId);
}
