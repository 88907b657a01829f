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
// SignedOutServerSyncHooks says that nobody is signed in; the composition
// root hands the account feature's hooks to the server list.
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
