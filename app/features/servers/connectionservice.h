#pragma once
// Opens a server through ServerSession (its secrets read once, its
// parameters tested by the engine), closes it, tests profiles being edited, and
// announces every change as a ConnectionEvent. Events are broadcast: every
// receiver connected to connectionEvent() sees the events emitted after it
// connected, delivered on a later turn of the event loop. A listener
// installed at creation feeds ServerConnectionStates and stamps
// lastConnected after a connect.
//
// connect(), testConnection() and testConnectionWithKey() raise
// TrustChallengeException when the server's identity needs the user's
// decision; run them inside runWithTrustPrompt.
#include "base/lifetimes/lazy.h"
#include "connectionevent.h"
#include "connectiontestresult.h"
#include "core/servers/servermodel.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class Logger;
class ServerSession;
class ServerConnectionStates;
class ServersNotifier;
class TransferEngine;
class TrustPromptPresenter;

class ConnectionService : public QObject
{
    Q_OBJECT
public:
    // What it uses besides the logger and the session; the
    // watched ones (states, list) are fetched per event, the engine per call.
    struct Uses
    {
        Lazy<TransferEngine> engine;
        Lazy<ServerConnectionStates> states;
        Lazy<ServersNotifier> servers;
        Lazy<TrustPromptPresenter> trustPrompt;
    };
    ConnectionService(std::shared_ptr<Logger> logger, std::shared_ptr<ServerSession> session, Uses uses);

    ServerSession &session() const { return *m_session; }
    // How a test of a profile asks about its server's identity.
    std::shared_ptr<TrustPromptPresenter> trustPrompt() const { return m_uses.trustPrompt(); }

    // With the stored secrets. false after an error event; true once the
    // server is open.
    QCoro::Task<bool> connect(ServerModel server);
    // The editor's tests, with the form's values (never the stored secrets).
    QCoro::Task<ConnectionTestResult> testConnection(ServerModel server, QString password);
    QCoro::Task<ConnectionTestResult> testConnectionWithKey(ServerModel server, QString keyPath,
                                                            std::optional<QString> passphrase);
    void disconnect(const QString &serverId);
    // Disconnects the open server, if any; emits nothing otherwise.
    void disconnectCurrent();
    bool isConnected(const QString &serverId) const;
    std::optional<QString> connectedServerId() const;

Q_SIGNALS:
    void connectionEvent(const ConnectionEvent &event);

private:
    void emitEvent(ConnectionEvent event);
    void onEvent(const ConnectionEvent &event);
    QCoro::Task<void> stampLastConnected(QString serverId);

    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<ServerSession> m_session;
    Uses m_uses;
};

// The editor's connection test (used by the add and edit screens).
struct ServerTestForm
{
    bool useKey = false; // the form's authentication is by SSH key
    QString keyPath;     // the key path field, trimmed
    QString password;    // the password field (the key pass phrase with useKey)
};

// Inside the trust gate: testConnectionWithKey when the form uses a key and a
// key path is given, else testConnection with the password field. A failure
// with a non-blank message raises ConnectionTestFailure; otherwise the
// success flag is returned.
QCoro::Task<bool> _testServerConnection(QPointer<QObject> context, std::shared_ptr<ConnectionService> service,
                                        ServerModel server, ServerTestForm form);
