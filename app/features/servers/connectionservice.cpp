#include "connectionservice.h"

#include "base/logging/logger.h"
#include "core/trust/runwithtrustprompt.h"
#include "core/trust/trustchallengeexception.h"
#include "engine/transferengine.h"
#include "core/servers/serverconnectionmanager.h"
#include "core/servers/serverconnectionstates.h"
#include "serversnotifier.h"

namespace {

const QString missingKeyMessage = QStringLiteral(
    "Private key authentication is configured but no private key file is set. Edit the server and select a key file.");

QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

ConnectionParams passwordParams(const ServerModel &server, const QString &password)
{
    ConnectionParams p;
    p.host = server.host;
    p.port = static_cast<quint16>(server.port);
    p.protocol = protocolName(server.protocol);
    p.username = server.username;
    p.password = password;
    return p;
}

// A failed test that carries a challenge becomes a TrustChallengeException.
void raiseChallenge(const engine::ConnectionTestResult &result)
{
    if (result.success) return;
    if (auto challenge = TrustChallenge::fromParts(result.trustCode, result.details))
        throw TrustChallengeException(*challenge, result.message);
}

} // namespace

ConnectionService::ConnectionService(std::shared_ptr<Logger> logger, std::shared_ptr<ServerConnectionManager> manager,
                                     Uses uses)
    : m_logger(std::move(logger)), m_manager(std::move(manager)), m_uses(std::move(uses))
{
    qRegisterMetaType<ConnectionEvent>();
    QObject::connect(this, &ConnectionService::connectionEvent, this, &ConnectionService::onEvent);
}

void ConnectionService::emitEvent(ConnectionEvent event)
{
    // Receivers hear of it after the emitting call has moved on.
    QMetaObject::invokeMethod(
        this, [this, event] { Q_EMIT connectionEvent(event); }, Qt::QueuedConnection);
}

void ConnectionService::onEvent(const ConnectionEvent &event)
{
    const std::shared_ptr<ServerConnectionStates> states = m_uses.states();
    switch (event.type) {
    case ConnectionEvent::Type::connecting:
        states->setConnectionState(event.serverId, ConnectionState::connecting);
        break;
    case ConnectionEvent::Type::connected:
        states->setConnectionState(event.serverId, ConnectionState::connected);
        stampLastConnected(event.serverId);
        break;
    case ConnectionEvent::Type::disconnected:
        states->setConnectionState(event.serverId, ConnectionState::disconnected);
        break;
    case ConnectionEvent::Type::error:
        states->setConnectionState(event.serverId, ConnectionState::error, event.message);
        break;
    }
}

QCoro::Task<void> ConnectionService::stampLastConnected(QString serverId)
{
    const std::shared_ptr<ServersNotifier> servers = m_uses.servers();
    try {
        co_await servers->updateLastConnected(serverId);
    } catch (const std::exception &e) {
        m_logger->w(QStringLiteral("Could not record the connection time of ") + serverId,
                    QString::fromUtf8(e.what()));
    }
}

QCoro::Task<bool> ConnectionService::connect(ServerModel server, QString password)
{
    m_logger->i(QStringLiteral("Connecting to ") + server.name + QStringLiteral(" (") + server.connectionString() +
                QLatin1Char(')'));
    emitEvent(ConnectionEvent::connecting(server.id));
    try {
        bool useKey = server.authMethod == AuthMethod::privateKey;
        const QString keyPath = server.privateKeyPath.value_or(QString()).trimmed();
        if (useKey && keyPath.isEmpty()) {
            emitEvent(ConnectionEvent::error(server.id, missingKeyMessage));
            m_logger->w(QStringLiteral("Cannot connect to ") + server.name + QStringLiteral(": ") + missingKeyMessage);
            co_return false;
        }
        if (useKey && server.protocol != Protocol::sftp) {
            m_logger->w(QStringLiteral("Private key auth is only supported for SFTP; using password for ") +
                        server.name);
            useKey = false;
        }

        const std::shared_ptr<TransferEngine> engine = m_uses.engine();
        engine::ConnectionTestResult result;
        if (useKey) {
            const std::optional<QString> passphrase = co_await m_manager->resolveKeyPassphrase(server.id);
            result = co_await engine->testConnectionWithKey(server.host, static_cast<quint16>(server.port),
                                                            server.username, keyPath, passphrase);
        } else {
            result = co_await engine->testConnection(passwordParams(server, password));
        }

        if (!result.success) {
            const std::optional<TrustChallenge> challenge = TrustChallenge::fromParts(result.trustCode, result.details);
            if (!challenge) {
                emitEvent(ConnectionEvent::error(server.id, result.message));
                m_logger->w(QStringLiteral("Connection test failed: ") + result.message);
                co_return false;
            }
            m_logger->i(QStringLiteral("Connection needs a trust decision: ") + result.trustCode.value_or(QString()));
            throw TrustChallengeException(*challenge, result.message);
        }

        co_await m_manager->connect(server);
        emitEvent(ConnectionEvent::connected(server.id));
        m_logger->i(QStringLiteral("Connected to ") + server.name + QStringLiteral(" (latency: ") +
                    (result.latencyMs ? QString::number(*result.latencyMs) : QStringLiteral("unknown")) +
                    QStringLiteral("ms)"));
        co_return true;
    } catch (const TrustChallengeException &) {
        throw;
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Failed to connect to ") + server.name, errorText(e));
        emitEvent(ConnectionEvent::error(server.id, errorText(e)));
        co_return false;
    }
}

QCoro::Task<ConnectionTestResult> ConnectionService::testConnection(ServerModel server, QString password)
{
    m_logger->i(QStringLiteral("Testing connection to ") + server.host + QLatin1Char(':') +
                QString::number(server.port));
    engine::ConnectionTestResult result;
    try {
        result = co_await m_uses.engine()->testConnection(passwordParams(server, password));
    } catch (const std::exception &e) {
        co_return ConnectionTestResult{false, errorText(e)};
    }
    raiseChallenge(result);
    co_return ConnectionTestResult{result.success, result.message};
}

QCoro::Task<ConnectionTestResult> ConnectionService::testConnectionWithKey(ServerModel server, QString keyPath,
                                                                           std::optional<QString> passphrase)
{
    m_logger->i(QStringLiteral("Testing SSH key connection to ") + server.host + QLatin1Char(':') +
                QString::number(server.port));
    engine::ConnectionTestResult result;
    try {
        result = co_await m_uses.engine()
                     ->testConnectionWithKey(server.host, static_cast<quint16>(server.port), server.username, keyPath,
                                             passphrase);
    } catch (const std::exception &e) {
        co_return ConnectionTestResult{false, errorText(e)};
    }
    raiseChallenge(result);
    co_return ConnectionTestResult{result.success, result.message};
}

void ConnectionService::disconnect(const QString &serverId)
{
    m_logger->i(QStringLiteral("Disconnecting from server ") + serverId);
    try {
        m_manager->disconnect();
        emitEvent(ConnectionEvent::disconnected(serverId));
        m_logger->i(QStringLiteral("Disconnected from server ") + serverId);
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Error disconnecting from ") + serverId, QString::fromUtf8(e.what()));
    }
}

void ConnectionService::disconnectCurrent()
{
    if (const std::optional<QString> current = m_manager->currentServerId()) disconnect(*current);
}

bool ConnectionService::isConnected(const QString &serverId) const { return m_manager->isConnectedTo(serverId); }

std::optional<QString> ConnectionService::connectedServerId() const { return m_manager->currentServerId(); }

QCoro::Task<bool> _testServerConnection(QPointer<QObject> context, std::shared_ptr<ConnectionService> service,
                                        ServerModel server, ServerTestForm form)
{
    std::function<QCoro::Task<ConnectionTestResult>()> action;
    if (form.useKey && !form.keyPath.isEmpty()) {
        action = [service, server, form] { return service->testConnectionWithKey(server, form.keyPath, form.password); };
    } else {
        action = [service, server, form] { return service->testConnection(server, form.password); };
    }
    const ConnectionTestResult result =
        co_await runWithTrustPrompt<ConnectionTestResult>(context, action, service->trustPrompt());
    if (!result.success && result.message && !result.message->trimmed().isEmpty())
        throw ConnectionTestFailure(*result.message);
    co_return result.success;
}
