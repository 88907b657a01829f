#include "serversynchooks.h"

namespace {
ServerSyncHooksFactory &installedFactory()
{
    static ServerSyncHooksFactory factory;
    return factory;
}
} // namespace

QCoro::Task<bool> SignedOutServerSyncHooks::pushServer(ServerModel) { co_return false; }

QCoro::Task<bool> SignedOutServerSyncHooks::deleteServerFromCloud(QString) { co_return false; }

void installServerSyncHooksFactory(ServerSyncHooksFactory factory) { installedFactory() = std::move(factory); }

const Provider<ServerSyncHooks> serverSyncHooksProvider{
    QStringLiteral("serverSyncHooksProvider"), Lifetime::run,
    [](ServiceRegistry &registry) -> std::shared_ptr<ServerSyncHooks> {
        if (const auto &factory = installedFactory()) return factory(registry);
        return std::make_shared<SignedOutServerSyncHooks>();
    }};
