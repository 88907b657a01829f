// One authenticated SSH connection: transport set-up, the host-key check
// against the trusted set before any credential is sent, authentication, and
// the SFTP channel opened on first use. Owned by one thread at a time.
#pragma once

#include "connectionparams.h"
#include "sftpclient.h"

#include <libssh/libssh.h>

#include <memory>
#include <string>
#include <vector>

namespace relaycore {

class JumpTunnel;

class SshConnection : public LaneSource
{
public:
    // Connects, checks the host key, authenticates; throws EngineError.
    static std::unique_ptr<SshConnection> open(const ConnectionParams &params);
    ~SshConnection();
    SshConnection(const SshConnection &) = delete;
    SshConnection &operator=(const SshConnection &) = delete;

    ssh_session session() const { return m_session; }
    const std::string &endpoint() const { return m_endpoint; }
    // Cheap check before reuse, without waiting: the socket is not closed and
    // the SFTP channel (if any) is still open and has not failed.
    bool alive();
    SftpClient &sftp();
    // Extra SFTP channels for segmented transfers, kept with the connection
    // for the next transfer. A server that refused one is not asked again.
    std::vector<SftpClient *> extraLanes(size_t wanted) override;

private:
    SshConnection(ssh_session session, std::string endpoint, std::unique_ptr<JumpTunnel> tunnel);
    static std::unique_ptr<SshConnection> connect(const ConnectionParams &params);

    ssh_session m_session;
    std::string m_endpoint;
    std::unique_ptr<JumpTunnel> m_tunnel; // the way through a bastion, if any
    std::unique_ptr<SftpClient> m_sftp;
    std::vector<std::unique_ptr<SftpClient>> m_lanes;
    bool m_lanesRefused = false;
};

// A session with the engine's fixed options for params' host, port and user,
// not yet connected. The caller frees it.
ssh_session newSshSession(const ConnectionParams &params);
// Connects s, checks the host key, logs in; throws EngineError.
void connectAndLogIn(ssh_session s, const ConnectionParams &params);

// The host-key check: fingerprint of the server's key compared with the
// trusted set for ("ssh", host, port). Throws HOST_KEY_UNKNOWN or
// HOST_KEY_MISMATCH with JSON details ("bastion": true for a bastion).
void verifyHostKey(ssh_session session, const ConnectionParams &params);
// ssh-agent, private-key, password or keyboard-interactive authentication.
void authenticate(ssh_session session, const ConnectionParams &params);

// Both libraries start once per process; libssh's log goes to the engine's
// on every thread that calls this.
void ensureLibrariesInitialised();

} // namespace relaycore
