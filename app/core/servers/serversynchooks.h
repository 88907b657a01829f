#pragma once
// What the profile state holder (ServersNotifier) needs from the account sync,
// kept as a small interface so that the profiles do not depend on the account
// feature. ServersNotifier asks these hooks at the moment of each change:
//   - isSignedIn(): whether a user is signed in now; nothing is sent otherwise;
//   - pushServer(profile): after addServer/updateServer, with the profile as
//     saved (updateServer passes it with its new updatedAt);
//   - deleteServerFromCloud(id): after removeServer.
// false or an exception means "failed": a failed push is logged as a warning,
// a failed delete is ignored; neither fails the profile operation.
// clearAll() and updateLastConnected() never call the hooks.
//
// The default implementation says that nobody is signed in. The account
// feature replaces it, either once at load time:
//   installServerSyncHooksFactory([](ServiceRegistry &r) { return std::make_shared<MyHooks>(r); });
// (the factory runs on the first lookup of serverSyncHooksProvider, after
// which the hooks live for the run), or in tests with
//   registry.set(serverSyncHooksProvider, std::make_shared<FakeHooks>());
#include "base/lifetimes/serviceregistry.h"
#include "servermodel.h"

#include <QCoroTask>
#include <functional>
#include <memory>

class ServerSyncHooks
{
public:
    virtual ~ServerSyncHooks() = default;
    virtual bool isSignedIn() = 0;
    virtual QCoro::Task<bool> pushServer(ServerModel server) = 0;
    virtual QCoro::Task<bool> deleteServerFromCloud(QString serverId) = 0;
};

// Nobody signed in: nothing is ever pushed.
class SignedOutServerSyncHooks : public ServerSyncHooks
{
public:
    bool isSignedIn() override { return false; }
    QCoro::Task<bool> pushServer(ServerModel server) override;
    QCoro::Task<bool> deleteServerFromCloud(QString serverId) override;
};

using ServerSyncHooksFactory = std::function<std::shared_ptr<ServerSyncHooks>(ServiceRegistry &)>;
// Replaces the default for lookups that create the hooks from now on.
void installServerSyncHooksFactory(ServerSyncHooksFactory factory);

extern const Provider<ServerSyncHooks> serverSyncHooksProvider; // run
