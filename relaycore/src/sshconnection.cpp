#include "sshconnection.h"

#include "engineerror.h"
#include "enginelog.h"
#include "errormap.h"
#include "json.h"
#include "sessionpool.h"
#include "settings.h"
#include "sftpclient.h"
#include "sshtunnel.h"
#include "truststore.h"

#include <curl/curl.h>
#include <libssh/callbacks.h>

#include <sys/socket.h>

#include <chrono>
#include <fstream>
#include <mutex>

namespace relaycore {

namespace {
// Offered in this order so a server with several keys always shows the same
// one, and the fingerprint the user accepted keeps matching.
constexpr const char *kHostKeyOrder = "ssh-ed25519,ecdsa-sha2-nistp256,ecdsa-sha2-nistp384,ecdsa-sha2-nistp521,"
                                      "rsa-sha2-512,rsa-sha2-256";
// AES-GCM first: with AES instructions it is the cheapest per byte.
constexpr const char *kCiphers = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                                 "aes128-ctr,aes192-ctr,aes256-ctr";

struct SessionGuard
{
    ssh_session s;
    ~SessionGuard()
    {
        if (s) {
            ssh_disconnect(s);
            ssh_free(s);
        }
    }
};
// The socket's receive buffer, matched to the SFTP receive window (4 MiB).
// On a 50 ms link the kernel's autotuning was seen holding the TCP window
// near 80 KiB for a whole download; a fixed buffer opens it at once. Only
// where the system allows that size: a clamped fixed buffer would stay below
// what autotuning reaches.
void widenReceiveBuffer(int fd)
{
    constexpr long kWanted = 4L * 1024 * 1024;
    static const bool allowed = [] {
        long max = 0;
        std::ifstream("/proc/sys/net/core/rmem_max") >> max;
        return max >= kWanted;
    }();
    if (!allowed || fd < 0) return;
    int size = int(kWanted);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}
} // namespace

void ensureLibrariesInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ssh_init();
        curl_global_init(CURL_GLOBAL_DEFAULT);
    });
    // libssh's log settings are per thread; unset, it prints on stderr.
    routeLibsshLogOnThisThread();
}

SshConnection::SshConnection(ssh_session session, std::string endpoint, std::unique_ptr<JumpTunnel> tunnel)
    : m_session(session), m_endpoint(std::move(endpoint)), m_tunnel(std::move(tunnel))
{}

SshConnection::~SshConnection()
{
    m_lanes.clear();
    m_sftp.reset();
    ssh_disconnect(m_session);
    ssh_free(m_session);
    // Only now: the tunnel owns the socket the session used.
    m_tunnel.reset();
}

bool SshConnection::alive()
{
    if (!ssh_is_connected(m_session) || peekIdleSocket(ssh_get_fd(m_session)) == IdleSocket::Closed) return false;
    // Data waiting on an idle SSH connection is normal (window adjustments,
    // keep-alives); the channel check takes it in and sees a disconnect.
    for (auto &lane : m_lanes)
        if (!lane->alive()) return false;
    return (!m_sftp || m_sftp->alive()) && ssh_is_connected(m_session);
}

std::vector<SftpClient *> SshConnection::extraLanes(size_t wanted)
{
    while (m_lanes.size() < wanted && !m_lanesRefused) {
        try {
            m_lanes.push_back(std::make_unique<SftpClient>(m_session, m_endpoint));
        } catch (const EngineError &e) {
            // A server limiting sessions per connection (MaxSessions) says no
            // to the channel; the connection itself is fine.
            if (e.code() == code::Timeout || !ssh_is_connected(m_session)) throw;
            m_lanesRefused = true;
            logFailure("No further SFTP channel on " + m_endpoint + " (transfers use " +
                           std::to_string(m_lanes.size() + 1) + ")",
                       e);
        }
    }
    std::vector<SftpClient *> out;
    for (size_t i = 0; i < std::min(wanted, m_lanes.size()); ++i) out.push_back(m_lanes[i].get());
    return out;
}

SftpClient &SshConnection::sftp()
{
    if (!m_sftp) m_sftp = std::make_unique<SftpClient>(m_session, m_endpoint);
    return *m_sftp;
}

std::unique_ptr<SshConnection> SshConnection::open(const ConnectionParams &params)
{
    ensureLibrariesInitialised();
    // Nothing libssh logs during the log-in may show the credentials.
    std::vector<const std::string *> secrets{&params.password, &params.keyPassphrase};
    if (params.jump) secrets.insert(secrets.end(), {&params.jump->password, &params.jump->keyPassphrase});
    SecretMask mask(std::move(secrets));
    try {
        return connect(params);
    } catch (const EngineError &e) {
        logFailure("No SSH session with " + params.endpoint() +
                       (params.jump ? " through " + params.jump->where() : std::string()),
                   e);
        throw;
    }
}

ssh_session newSshSession(const ConnectionParams &params)
{
    ssh_session s = ssh_new();
    if (!s) throw EngineError(code::IoError, "Could not create an SSH session");
    long timeout = long(connectionTimeoutSeconds());
    int port = params.port;
    int yes = 1;
    bool no = false;
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(s, SSH_OPTIONS_HOST, params.host.c_str());
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s, SSH_OPTIONS_USER, params.user.c_str());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(s, SSH_OPTIONS_NODELAY, &yes);
    // Trust comes from our own set; libssh would reorder host-key algorithms
    // by what these files hold.
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, "/dev/null");
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    ssh_options_set(s, SSH_OPTIONS_HOSTKEYS, kHostKeyOrder);
    ssh_options_set(s, SSH_OPTIONS_CIPHERS_C_S, kCiphers);
    ssh_options_set(s, SSH_OPTIONS_CIPHERS_S_C, kCiphers);
    return s;
}

void connectAndLogIn(ssh_session s, const ConnectionParams &params)
{
    const std::string where = params.where();
    const auto started = std::chrono::steady_clock::now();
    if (ssh_connect(s) != SSH_OK) {
        EngineError e = sshError(s, params.endpoint(), "Could not connect to " + where);
        // One wait covers connecting and the key exchange: say how long it was.
        if (e.code() == code::Timeout)
            throw EngineError(code::Timeout, "Could not connect to " + where + ": no answer for " +
                                                 secondsText(std::chrono::steady_clock::now() - started));
        throw e;
    }
    widenReceiveBuffer(ssh_get_fd(s));
    verifyHostKey(s, params);
    authenticate(s, params);
}

std::unique_ptr<SshConnection> SshConnection::connect(const ConnectionParams &params)
{
    // Declared first so it goes last: the target's session runs inside it.
    std::unique_ptr<JumpTunnel> tunnel;
    if (params.jump) tunnel = JumpTunnel::open(*params.jump, params.host, params.port);
    SessionGuard guard{newSshSession(params)};
    if (tunnel) {
        socket_t fd = tunnel->targetEnd();
        ssh_options_set(guard.s, SSH_OPTIONS_FD, &fd);
    }
    connectAndLogIn(guard.s, params);
    ssh_session s = guard.s;
    guard.s = nullptr;
    return std::unique_ptr<SshConnection>(new SshConnection(s, params.endpoint(), std::move(tunnel)));
}

void verifyHostKey(ssh_session s, const ConnectionParams &params)
{
    const std::string endpoint = params.endpoint();
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(s, &key) != SSH_OK || !key)
        throw sshError(s, endpoint, "The server at " + endpoint + " sent no host key");
    unsigned char *hash = nullptr;
    size_t hashLen = 0;
    std::string keyType = ssh_key_type_to_char(ssh_key_type(key)) ? ssh_key_type_to_char(ssh_key_type(key)) : "";
    int rc = ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen);
    ssh_key_free(key);
    if (rc != 0) throw EngineError(code::ProtocolError, "Could not read the host key of " + endpoint);
    char *fpText = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
    ssh_clean_pubkey_hash(&hash);
    std::string fingerprint = fpText ? fpText : "";
    ssh_string_free_char(fpText);

    auto expected = TrustStore::instance().lookup(TrustKind::HostKey, params.host, params.port);
    if (expected && *expected == fingerprint) return;
    JsonObject details;
    details.add("host", params.host).add("port", int64_t(params.port)).add("fingerprint", fingerprint);
    if (expected) details.add("expected", *expected);
    details.addIfSet("keyType", keyType);
    if (params.isBastion) details.addTrue("bastion");
    const std::string where = params.where();
    if (!expected)
        throw EngineError(code::HostKeyUnknown,
                          "The host key of " + where + " is not trusted yet (" + keyType + " " + fingerprint + ")",
                          details.text());
    throw EngineError(code::HostKeyMismatch,
                      "The host key of " + where + " has changed: expected " + *expected + ", the server presented " +
                          fingerprint,
                      details.text());
}

} // namespace relaycore
