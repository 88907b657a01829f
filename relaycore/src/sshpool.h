// The pool of authenticated SSH connections shared by SFTP operations,
// command execution and archive extraction. withSsh runs fn once unless the
// caller passes Repeat::Harmless (see sessionpool.h): remote commands and
// changes on the server are never repeated behind the caller's back.
#pragma once

#include "sessionpool.h"
#include "sshconnection.h"

namespace relaycore {

SessionPool<SshConnection> &sshPool();

template <class Fn> auto withSsh(const ConnectionParams &params, Fn fn, Repeat repeat = Repeat::Never)
{
    // A pooled session may be driven from a thread that never opened one.
    ensureLibrariesInitialised();
    return sshPool().run(params, &SshConnection::open, fn, repeat);
}

} // namespace relaycore
