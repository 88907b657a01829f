// Real test peers on 127.0.0.1 for integration tests: OpenSSH sshd and vsftpd
// (plain FTP and explicit FTPS), each started in the foreground on a free
// port with its own configuration, keys and log, and stopped when the object
// goes away. No Qt: link `varnex_test_peers` from PLAIN and Qt tests alike.
//
// Usage (tests run as root):
//
//   #include "peers.h"
//   using namespace varnex::testpeers;
//   SshServer ssh;                        // started on a free port
//   const TestAccount &acc = testAccount(); // user, password (never print it)
//   ScratchDir dir;                       // a folder of the test user for this test
//   ... connect to ssh.host():ssh.port() as acc.user with acc.password,
//       or with keyPath(KeyKind::Ed25519) ...
//   trust ssh.hostKeyFingerprint() first, or expect HOST_KEY_UNKNOWN.
//   FtpServer ftps(FtpServer::Mode::Tls); // ftps.certificateFingerprint()
//
// The account ("varnextest"), its password, key pass phrase and key pairs are
// created once per machine by scripts/peer-account.sh and kept under
// /var/lib/varnex-test-peers, so several test processes can run at once.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace varnex::testpeers {

struct TestAccount
{
    std::string user;          // log-in name
    std::string password;      // secret: never print or log it
    std::string home;          // home folder (the SFTP/FTP start directory)
    std::string keyPassphrase; // pass phrase of the *Passphrase keys; secret too
};

// Creates the account on first use in this process (idempotent, locked).
const TestAccount &testAccount();

// An account like testAccount() (same password, pass phrase and keys) whose
// login shell is `shell`, an absolute path listed in /etc/shells such as
// "/usr/bin/fish": user "varnextest-<file name of the shell>". Log in to it on
// an SshServer started with SshOptions::extraUsers naming it.
const TestAccount &shellAccount(const std::string &shell);

enum class KeyKind {
    Ed25519,            // OpenSSH format
    Ed25519Passphrase,  // OpenSSH format, encrypted
    Ecdsa,              // OpenSSH format, nistp256
    EcdsaPemPassphrase, // PEM ("EC PRIVATE KEY"), encrypted
    Rsa,                // OpenSSH format, 3072 bits
    RsaPassphrase,      // OpenSSH format, encrypted
    RsaPem,             // PEM ("RSA PRIVATE KEY")
    RsaPemPassphrase,   // PEM, encrypted
    Stranger,           // valid ed25519 key that is NOT authorized
};
// Path of the private key file (its ".pub" is beside it).
std::string keyPath(KeyKind kind);
bool keyHasPassphrase(KeyKind kind);
const char *keyKindName(KeyKind kind);

// A free TCP port on 127.0.0.1 (bound and released).
uint16_t freePort();

// A folder inside the test user's home, owned by the user, unique to this
// object and removed with everything in it on destruction.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return m_path; }
    // path() + "/" + name
    std::string operator/(const std::string &name) const { return m_path + "/" + name; }
    // Writes a file (owned by the test user) below path().
    std::string writeFile(const std::string &name, const std::string &content) const;
    // Creates a folder (owned by the test user) below path().
    std::string makeDir(const std::string &name) const;

private:
    std::string m_path;
};

struct SshOptions
{
    bool passwordAuthentication = true;
    bool keyboardInteractive = true;
    // Users allowed besides testAccount() (e.g. shellAccount(...).user).
    std::vector<std::string> extraUsers;
    // sshd's MaxSessions (channels per connection); 0 keeps its default.
    int maxSessions = 0;
    // Lines appended to sshd_config (e.g. "SetEnv PATH=..." for tools of the test's own).
    std::vector<std::string> configLines;
};

class SshServer
{
public:
    explicit SshServer(SshOptions options = {});
    ~SshServer();
    SshServer(const SshServer &) = delete;
    SshServer &operator=(const SshServer &) = delete;

    std::string host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }
    // "SHA256:..." of the ed25519 host key, the one a client offering
    // ssh-ed25519 first is shown (as `ssh-keygen -lf` prints it).
    std::string hostKeyFingerprint() const;
    std::string hostKeyType() const { return "ssh-ed25519"; }
    // Everything sshd logged so far (LogLevel VERBOSE: every auth attempt).
    std::string log() const;
    void stop();
    void start();
    // Stops, makes new host keys, starts again on the same port.
    void restartWithNewHostKey();
    bool running() const { return m_pid > 0; }

private:
    void prepare(bool newHostKeys);
    SshOptions m_options;
    std::string m_dir;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

struct FtpOptions
{
    // vsftpd's max_per_ip (sessions at once from one address); 0 keeps 200.
    int maxPerIp = 0;
};

class FtpServer
{
public:
    enum class Mode { Plain, Tls };
    explicit FtpServer(Mode mode = Mode::Plain, FtpOptions options = {});
    ~FtpServer();
    FtpServer(const FtpServer &) = delete;
    FtpServer &operator=(const FtpServer &) = delete;

    std::string host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }
    bool tls() const { return m_mode == Mode::Tls; }
    // SHA-256 of the certificate as colon-separated upper-case hex pairs
    // (`openssl x509 -noout -fingerprint -sha256`); empty for plain FTP.
    std::string certificateFingerprint() const;
    std::string certificatePath() const { return m_dir + "/cert.pem"; }
    // vsftpd's protocol log: every command received (USER, PASS, ...).
    std::string log() const;
    void stop();
    void start();

private:
    Mode m_mode;
    std::string m_dir;
    uint16_t m_port = 0;
    uint16_t m_pasvMin = 0;
    pid_t m_pid = -1;
};

// proftpd on 127.0.0.1 (plain FTP or explicit FTPS), unpacked once per machine
// beside the other peers' state (its Debian package conflicts with vsftpd).
// By default it refuses to resume uploads ("451 Append/Restart not
// permitted"); allowStoreRestart sets AllowStoreRestart on.
class ProftpdServer
{
public:
    explicit ProftpdServer(FtpServer::Mode mode = FtpServer::Mode::Plain, bool allowStoreRestart = false);
    ~ProftpdServer();
    ProftpdServer(const ProftpdServer &) = delete;
    ProftpdServer &operator=(const ProftpdServer &) = delete;

    std::string host() const { return "127.0.0.1"; }
    uint16_t port() const { return m_port; }
    bool tls() const { return m_mode == FtpServer::Mode::Tls; }
    // As FtpServer::certificateFingerprint(); empty for plain FTP.
    std::string certificateFingerprint() const;
    // Every command received with its reply code, one per line.
    std::string log() const;

private:
    FtpServer::Mode m_mode;
    std::string m_dir;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

// An ssh-agent of the test's own, listening on a socket in a fresh folder
// (`ssh-agent -D -a <socket>`), stopped when the object goes away. Point
// SSH_AUTH_SOCK at socketPath() to use it.
class SshAgent
{
public:
    SshAgent();
    ~SshAgent();
    SshAgent(const SshAgent &) = delete;
    SshAgent &operator=(const SshAgent &) = delete;
    const std::string &socketPath() const { return m_socket; }
    // ssh-add of a private key without pass phrase (e.g. keyPath(KeyKind::Ed25519)).
    void add(const std::string &privateKeyPath) const;

private:
    std::string m_dir;
    std::string m_socket;
    pid_t m_pid = -1;
};

// A port that accepts no connection: SYNs are dropped because the listen
// backlog is full, so connecting hangs like a black-holed address.
class BlackHole
{
public:
    BlackHole();
    ~BlackHole();
    uint16_t port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    uint16_t m_port = 0;
};

// A port that accepts connections and then never says anything.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    uint16_t port() const { return m_port; }

private:
    int m_listener = -1;
    uint16_t m_port = 0;
};

} // namespace varnex::testpeers
