/*
 * Puts three services behind the single BrowserServerLink interface, each override answering from
 * one of them. Forward declarations are enough here because the services appear only as shared
 * pointers.
 */
#pragma once
// The browser's view of the saved profiles, the connection and the account,
// served by the services that keep them.
#include "features/browser/browserserverlink.h"

#include <memory>

class ConnectionService;
class LoggedInState;
class ServersNotifier;

class ServicesBrowserLink : public BrowserServerLink
{
public:
    // The list and the connection must not be null, since the methods use them unchecked; signedIn
    // may be. The link shares ownership of what it is given.
    ServicesBrowserLink(std::shared_ptr<ServersNotifier> servers, std::shared_ptr<ConnectionService> connection,
                        std::shared_ptr<LoggedInState> signedIn);

    ListStatus listStatus() const override;
    QList<ServerModel> servers() const override;
    QString listError() const override;
    bool isSignedIn() const override;
    QCoro::Task<void> removeServer(QString id) override;
    QCoro::Task<bool> openServer(ServerModel server) override;
    void closeServer(const QString &id) override;
    bool isConnected(const QString &id) const override;
    std::optional<QString> connectedServerId() const override;

private:
    std::shared_ptr<ServersNotifier> m_servers;
    std::shared_ptr<ConnectionService> m_connection;
    std::shared_ptr<LoggedInState> m_signedIn;
};
