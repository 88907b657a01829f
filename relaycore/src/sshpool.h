// The pool of authenticated SSH connections shared by SFTP operations,
// command execution and archive extraction.
#pragma once

#include "sessionpool.h"
#include "sshconnection.h"

namespace relaycore {

SessionPool<SshConnection> &sshPool();

template <class Fn>
auto withSsh(const ConnectionParams &params, Fn fn)
{
    return sshPool().run(params, &SshConnection::open, fn);
}

} // namespace relaycore
