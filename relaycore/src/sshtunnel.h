// The way to a target through one bastion (OpenSSH's ProxyJump), which
// libssh 0.10 lacks: a logged-in session with the bastion, a forwarded
// channel from it to the target, and a thread moving bytes between that
// channel and one end of a socket pair. The other end carries the target's
// own SSH session (SSH_OPTIONS_FD), whose host key and log-in are checked as
// for a direct connection.
#pragma once

#include "connectionparams.h"

#include <libssh/libssh.h>

#include <memory>
#include <string>
#include <thread>

namespace relaycore {

class JumpTunnel
{
public:
    // Connects to the bastion, checks its host key before offering any
    // credential, logs in, and opens the channel to host:port. Throws
    // EngineError (trust failures carry "bastion": true).
    static std::unique_ptr<JumpTunnel> open(const ConnectionParams &bastion, const std::string &host, uint16_t port);
    // Stops the thread, closes the channel and the bastion session.
    ~JumpTunnel();
    JumpTunnel(const JumpTunnel &) = delete;
    JumpTunnel &operator=(const JumpTunnel &) = delete;

    // The target session's end of the pair. It stays the tunnel's: libssh
    // 0.10 leaves a descriptor given through SSH_OPTIONS_FD open, so the
    // session must be freed before the tunnel closes it.
    int targetEnd() const { return m_targetEnd; }

private:
    JumpTunnel(ssh_session session, ssh_channel channel, int pumpEnd, int targetEnd, int wakeRead, int wakeWrite);
    void pump();

    ssh_session m_session;
    ssh_channel m_channel;
    int m_pumpEnd;
    int m_targetEnd;
    int m_wakeRead;
    int m_wakeWrite;
    std::thread m_thread;
};

} // namespace relaycore
