/*
 * Opens, closes and tests server connections. connect() and disconnect() work through the shared
 * ServerSession and hand their events to emitEvent(), which queues them; onEvent() receives them
 * like other listeners and writes the new state to ServerConnectionStates. The two tests go
 * straight to the engine and send no event. A trust challenge leaves connect() and the tests as an
 * exception, while other errors become false or a failed result. _testServerConnection picks one
 * of the tests and runs it inside the trust prompt.
 */
#include "connectionservice.h"

#include "base/logging/logger.h"
#include "core/servers/serverconnectionstates.h"
#include "core/servers/serversession.h"
#include "core/trust/runwithtrustprompt.h"
#include "core/trust/trustchallengeexception.h"
#include "engine/transferengine.h"
#include "serversnotifier.h"

namespace {

const QString missingKeyMessage = QStringLiteral(
    "Private key authentication is configured but no private key file is set. Edit the server and select a key file.");

QString errorText(const std::exception &e)
{
    // An ApiError has its own text(), so it is tried first. Other exceptions give what(), read as
    // UTF-8.
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

// A failed test that carries a challenge becomes a TrustChallengeException.
void raiseChallenge(const engine::ConnectionTestResult &result)
{
    // A success never asks the user. A failure whose code and details form no challenge returns
    // normally, and the caller reports it as a plain failed result.
    if (result.success) return;
    if (auto challenge = TrustChallenge::fromParts(result.trustCode, result.details))
        throw TrustChallengeException(*challenge, result.message);
}

} // namespace

ConnectionService::ConnectionService(std::shared_ptr<Logger> logger, std::shared_ptr<ServerSession> session, Uses uses)
    : m_logger(std::move(logger)), m_session(std::move(session)), m_uses(std::move(uses))
{
    // Registered so that receivers can also take the event over a queued connection, which has to
    // copy its argument.
    qRegisterMetaType<ConnectionEvent>();
    // Connected in the constructor and so ahead of outside receivers. Qt calls direct connections
    // in the order they were made, so those receivers find the states already updated.
    QObject::connect(this, &ConnectionService::connectionEvent, this, &ConnectionService::onEvent);
}

// The lambda holds its own copy of the event. Queued calls run in the order they were posted, so
// "connecting" arrives before "connected", and a call still waiting is dropped when the service is
// destroyed.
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
        // The task is not awaited. It runs on by itself, so stampLastConnected() has to catch its
        // own errors; nobody here would see them.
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
    // The local pointer keeps the notifier alive across the wait.
    const std::shared_ptr<ServersNotifier> servers = m_uses.servers();
    try {
        co_await servers->updateLastConnected(serverId);
    } catch (const std::exception &e) {
        // Only logged, since a missing time stamp does not change the state of the connection.
        m_logger->w(QStringLiteral("Could not record the connection time of ") + serverId, QString::fromUtf8(e.what()));
    }
}

// Sends "connecting" first, then "connected" with true or "error" with false. A trust challenge
// sends no second event, as the outcome still depends on the user's decision.
QCoro::Task<bool> ConnectionService::connect(ServerModel server)
{
    m_logger->i(QStringLiteral("Connecting to ") + server.name + QStringLiteral(" (") + server.connectionString() +
                QLatin1Char(')'));
    emitEvent(ConnectionEvent::connecting(server.id));
    try {
        const bool useKey = server.authMethod == AuthMethod::privateKey;
        // An unset path and one of spaces both count as missing, and the attempt ends before the
        // session is asked to open anything.
        if (useKey && server.privateKeyPath.value_or(QString()).trimmed().isEmpty()) {
            emitEvent(ConnectionEvent::error(server.id, missingKeyMessage));
            m_logger->w(QStringLiteral("Cannot connect to ") + server.name + QStringLiteral(": ") + missingKeyMessage);
            co_return false;
        }
        // This only logs. The profile goes to the session unchanged.
        if (useKey && server.protocol != Protocol::sftp)
            m_logger->w(QStringLiteral("Private key auth is only supported for SFTP; using password for ") +
                        server.name);

        const engine::ConnectionTestResult result = co_await m_session->open(server);

        if (!result.success) {
            // A failure has two meanings: without a challenge it is final and ends in an error
            // event, with one it is a question for the user.
            const std::optional<TrustChallenge> challenge = TrustChallenge::fromParts(result.trustCode, result.details);
            if (!challenge) {
                emitEvent(ConnectionEvent::error(server.id, result.message));
                m_logger->w(QStringLiteral("Connection test failed: ") + result.message);
                co_return false;
            }
            m_logger->i(QStringLiteral("Connection needs a trust decision: ") + result.trustCode.value_or(QString()));
            throw TrustChallengeException(*challenge, result.message);
        }

        emitEvent(ConnectionEvent::connected(server.id));
        m_logger->i(QStringLiteral("Connected to ") + server.name + QStringLiteral(" (latency: ") +
                    (result.latencyMs ? QString::number(*result.latencyMs) : QStringLiteral("unknown")) +
                    QStringLiteral("ms)"));
        co_return true;
    } catch (const TrustChallengeException &) {
        // Passed on untouched so that runWithTrustPrompt receives the challenge. It must not end
        // as an error event and false like the exceptions below.
        throw;
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Failed to connect to ") + server.name, errorText(e));
        emitEvent(ConnectionEvent::error(server.id, errorText(e)));
        co_return false;
    }
}

// The server is this coroutine's own copy, so setting the authentication method below does not
// alter the caller's profile.
QCoro::Task<ConnectionTestResult> ConnectionService::testConnection(ServerModel server, QString password)
{
    m_logger->i(QStringLiteral("Testing connection to ") + server.host + QLatin1Char(':') +
                QString::number(server.port));
    // A password test whatever the profile's authentication.
    server.authMethod = AuthMethod::password;
    engine::ConnectionTestResult result;
    try {
        // Built from the typed password alone and given to the engine, so m_session is not
        // involved.
        const ConnectionParams params = ServerSession::connectionParams(server, {.password = password});
        result = co_await m_uses.engine()->testConnection(params);
    } catch (const std::exception &e) {
        // An exception from the engine becomes a failed result with its text, so the editor
        // handles it like a refused connection.
        co_return ConnectionTestResult{false, errorText(e)};
    }
    // Stands outside the try block, otherwise the handler above could turn the challenge into an
    // ordinary failed result.
    raiseChallenge(result);
    co_return ConnectionTestResult{result.success, result.message};
}

QCoro::Task<ConnectionTestResult> ConnectionService::testConnectionWithKey(ServerModel server, QString keyPath,
                                                                           std::optional<QString> passphrase)
{
    m_logger->i(QStringLiteral("Testing SSH key connection to ") + server.host + QLatin1Char(':') +
                QString::number(server.port));
    // The form's key over SFTP, no password: what the engine's key test does.
    server.protocol = Protocol::sftp;
    // These three values replace the profile's own in the local copy, so the key being edited is
    // tested and not the saved one.
    server.authMethod = AuthMethod::privateKey;
    server.privateKeyPath = keyPath;
    engine::ConnectionTestResult result;
    try {
        // Only the pass phrase is filled in, and it may be absent for a key without one.
        const ConnectionParams params = ServerSession::connectionParams(server, {.keyPassphrase = passphrase});
        result = co_await m_uses.engine()->testConnection(params);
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
        // The event follows the session's disconnect, so if that throws, the error is logged and
        // no "disconnected" is announced. The id serves only the event and the log texts.
        m_session->disconnect();
        emitEvent(ConnectionEvent::disconnected(serverId));
        m_logger->i(QStringLiteral("Disconnected from server ") + serverId);
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Error disconnecting from ") + serverId, QString::fromUtf8(e.what()));
    }
}

void ConnectionService::disconnectCurrent()
{
    // The id is a local copy, so the reference given to disconnect() stays valid while the session
    // closes.
    if (const std::optional<QString> current = m_session->currentServerId()) disconnect(*current);
}

bool ConnectionService::isConnected(const QString &serverId) const { return m_session->isOpen(serverId); }

std::optional<QString> ConnectionService::connectedServerId() const { return m_session->currentServerId(); }

QCoro::Task<bool> _testServerConnection(QPointer<QObject> context, std::shared_ptr<ConnectionService> service,
                                        ServerModel server, ServerTestForm form)
{
    // Kept as a function so that the trust gate starts the test itself and can catch its
    // challenge. The lambdas hold copies of the form and a shared pointer to the service, which
    // stays alive while the test runs.
    std::function<QCoro::Task<ConnectionTestResult>()> action;
    // A key form with an empty path takes the other branch, where the same password field is sent
    // as a login password.
    if (form.useKey && !form.keyPath.isEmpty()) {
        action = [service, server, form] {
            return service->testConnectionWithKey(server, form.keyPath, form.password);
        };
    } else {
        action = [service, server, form] { return service->testConnection(server, form.password); };
    }
    // The task is made apart from its co_await: g++ 12 may destroy temporaries
    // of a co_await's full-expression twice (here the presenter's shared_ptr).
    const std::shared_ptr<TrustPromptPresenter> prompt = service->trustPrompt();
    QCoro::Task<ConnectionTestResult> task = runWithTrustPrompt<ConnectionTestResult>(context, action, prompt);
    const ConnectionTestResult result = co_await std::move(task);
    // A failure with "timeout" throws, one with no message or only spaces returns false. The
    // message of a success is ignored.
    if (!result.success && result.message && !result.message->trimmed().isEmpty())
        throw ConnectionTestFailure(*result.message);
    co_return result.success;
}
