#pragma once
// The account side of ServerSyncHooks: "signed in" is isLoggedInProvider, and
// single profile changes go to SyncService. Installed for the whole program
// when the library loads, so every registry's serverSyncHooksProvider uses it.
#include "core/servers/serversynchooks.h"

class AccountServerSyncHooks : public ServerSyncHooks
{
public:
    explicit AccountServerSyncHooks(ServiceRegistry &registry) : m_registry(registry) {}
    bool isSignedIn() override;
    QCoro::Task<bool> pushServer(ServerModel server) override;
    QCoro::Task<bool> deleteServerFromCloud(QString serverId) override;

private:
    ServiceRegistry &m_registry;
};
