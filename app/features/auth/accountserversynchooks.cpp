/*
 * Forwards the server list's account questions to the sign-in state and the sync service.
 */
#include "accountserversynchooks.h"

#include "authnotifier.h"
#include "syncservice.h"

bool AccountServerSyncHooks::isSignedIn() { return m_loggedIn()->value(); }

QCoro::Task<bool> AccountServerSyncHooks::pushServer(ServerModel server)
{
    // The local shared_ptr keeps the service alive until the awaited push ends.
    const std::shared_ptr<SyncService> sync = m_sync();
    co_return co_await sync->pushServer(server);
}

QCoro::Task<bool> AccountServerSyncHooks::deleteServerFromCloud(QString serverId)
{
    const std::shared_ptr<SyncService> sync = m_sync();
    co_return co_await sync->deleteServerFromCloud(serverId);
}
