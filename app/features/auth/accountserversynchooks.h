#pragma once
// The account side of ServerSyncHooks: "signed in" is LoggedInState, and
// single profile changes go to SyncService. Both are fetched at each call:
// the server list exists long before anybody signs in.
#include "base/lifetimes/lazy.h"
#include "core/servers/serversynchooks.h"

class LoggedInState;
class SyncService;

class AccountServerSyncHooks : public ServerSyncHooks
{
public:
    AccountServerSyncHooks(Lazy<LoggedInState> loggedIn, Lazy<SyncService> sync)
        : m_loggedIn(std::move(loggedIn)), m_sync(std::move(sync))
    {}
    bool isSignedIn() override;
    QCoro::Task<bool> pushServer(ServerModel server) override;
    QCoro::Task<bool> deleteServerFromCloud(QString serverId) override;

private:
    Lazy<LoggedInState> m_loggedIn;
    Lazy<SyncService> m_sync;
};
