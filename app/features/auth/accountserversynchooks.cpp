#include "accountserversynchooks.h"

#include "authnotifier.h"
#include "syncservice.h"

namespace {
[[maybe_unused]] const bool installed = [] {
    installServerSyncHooksFactory(
        [](ServiceRegistry &registry) { return std::make_shared<AccountServerSyncHooks>(registry); });
    return true;
}();
} // namespace

bool AccountServerSyncHooks::isSignedIn() { return m_registry.get(isLoggedInProvider)->value(); }

QCoro::Task<bool> AccountServerSyncHooks::pushServer(ServerModel server)
{
    const std::shared_ptr<SyncService> sync = m_registry.get(syncServiceProvider);
    co_return co_await sync->pushServer(server);
}

QCoro::Task<bool> AccountServerSyncHooks::deleteServerFromCloud(QString serverId)
{
    const std::shared_ptr<SyncService> sync = m_registry.get(syncServiceProvider);
    co_return co_await sync->deleteServerFromCloud(serverId);
}
