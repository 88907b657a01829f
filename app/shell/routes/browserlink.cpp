/*
 * Adapts the server list, the connection service and the sign-in state to the interface the
 * browser works with. Queries and commands are passed on when they are called and nothing is
 * cached here. Changes travel the other way: the constructor connects the services' signals to the
 * link's own.
 */
#include "browserlink.h"

#include "features/auth/authnotifier.h"
#include "features/servers/connectionservice.h"
#include "features/servers/serversnotifier.h"

ServicesBrowserLink::ServicesBrowserLink(std::shared_ptr<ServersNotifier> servers,
                                         std::shared_ptr<ConnectionService> connection,
                                         std::shared_ptr<LoggedInState> signedIn)
    : m_servers(std::move(servers)), m_connection(std::move(connection)), m_signedIn(std::move(signedIn))
{
    QObject::connect(m_servers.get(), &ServersNotifier::changed, this, &BrowserServerLink::serversChanged);
    // The sign-in state may be null: then no signal is connected and isSignedIn() answers false.
    if (m_signedIn)
        QObject::connect(m_signedIn.get(), &LoggedInState::changed, this, &BrowserServerLink::signedInChanged);
    // With the link as context object, the connection ends when the link is destroyed, so the
    // lambda cannot run on a dead one. The event is rebuilt in the browser's own type before it is
    // emitted.
    QObject::connect(m_connection.get(), &ConnectionService::connectionEvent, this,
                     [this](const ConnectionEvent &event) {
                         BrowserConnectionEvent e;
                         switch (event.type) {
                         case ConnectionEvent::Type::connecting: e.type = BrowserConnectionEvent::Type::connecting; break;
                         case ConnectionEvent::Type::connected: e.type = BrowserConnectionEvent::Type::connected; break;
                         case ConnectionEvent::Type::disconnected:
                             e.type = BrowserConnectionEvent::Type::disconnected;
                             break;
                         case ConnectionEvent::Type::error: e.type = BrowserConnectionEvent::Type::error; break;
                         }
                         e.serverId = event.serverId;
                         e.message = event.message;
                         Q_EMIT connectionEvent(e);
                     });
}

BrowserServerLink::ListStatus ServicesBrowserLink::listStatus() const
{
    // A loaded list breaks out of the switch to the last return, so the function returns a status
    // on every path.
    switch (m_servers->state().status) {
    case ServersNotifier::Status::loading: return ListStatus::loading;
    case ServersNotifier::Status::error: return ListStatus::error;
    case ServersNotifier::Status::value: break;
    }
    return ListStatus::value;
}

QList<ServerModel> ServicesBrowserLink::servers() const { return m_servers->servers(); }

QString ServicesBrowserLink::listError() const { return m_servers->errorText(); }

bool ServicesBrowserLink::isSignedIn() const { return m_signedIn && m_signedIn->value(); }

// No coroutine of its own: the service's task is handed straight on, so a failure stored in it
// reaches whoever awaits the result.
QCoro::Task<void> ServicesBrowserLink::removeServer(QString id) { return m_servers->removeServer(std::move(id)); }

QCoro::Task<bool> ServicesBrowserLink::openServer(ServerModel server)
{
    return m_connection->connect(std::move(server));
}

void ServicesBrowserLink::closeServer(const QString &id) { m_connection->disconnect(id); }

bool ServicesBrowserLink::isConnected(const QString &id) const { return m_connection->isConnected(id); }

std::optional<QString> ServicesBrowserLink::connectedServerId() const { return m_connection->connectedServerId(); }
