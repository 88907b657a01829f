/*
 * Runs real SSH, FTP and agent daemons as child processes and prepares the account and files they
 * work with. The three server constructors take the same path: make sure the account exists,
 * create a folder under /tmp, pick a free port, let a bash script prepare the folder, spawn the
 * daemon and poll its port until it answers. run() carries out the shell commands and turns a
 * failing one into an exception, while spawn(), waitUntilListening() and terminate() handle the
 * long-lived processes. BlackHole and SilentServer need no process, because the kernel's handling
 * of a listening socket gives the behaviour they want.
 */
#include "peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef VARNEX_PEER_SCRIPTS
#error "VARNEX_PEER_SCRIPTS must name the scripts folder"
#endif

namespace varnex::testpeers {

namespace {
// The password, the pass phrase and the keys folder are read from here, so the path must match the
// one peer-account.sh fills.
const char *kStateDir = "/var/lib/varnex-test-peers";

// A file that cannot be opened gives an empty string, not an error. testAccount() relies on that
// to notice a missing password.
std::string readText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Strips the end only. Files and command output usually end in a newline, which would otherwise
// become part of a password or of a program path.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

// Runs a shell command; throws with its output when it fails. The commands
// here never carry a secret.
std::string run(const std::string &command)
{
    // The redirection lands at the end of the string, so in a compound command such as "a && b" it
    // covers b alone.
    std::string full = command + " 2>&1";
    FILE *p = ::popen(full.c_str(), "r");
    if (!p) throw std::runtime_error("cannot run: " + command);
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The loop above reads to the end of the output first, so the command is not cut off while
    // still writing. The status is a wait status: non-zero for a failing exit code as well as for
    // death by a signal.
    int status = ::pclose(p);
    if (status != 0) throw std::runtime_error("command failed: " + command + "\n" + out);
    return out;
}

std::string script(const std::string &name) { return std::string(VARNEX_PEER_SCRIPTS) + "/" + name; }

// Not relaycore's shellQuote: the app's integration tests link these peers, and
// the engine's static library must not come into them beside the shared one.
std::string quote(const std::string &s)
{
    // Inside single quotes the shell takes every character literally except the quote itself. That
    // one closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string makeTempDir(const char *prefix)
{
    std::string tmpl = std::string("/tmp/") + prefix + "XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable copy with its own
    // terminating NUL.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    return buf.data();
}

// Each probe is a complete TCP connection closed without sending data, so a daemon may see it as a
// very short session.
bool canConnect(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

bool canConnectUnix(const std::string &path)
{
    sockaddr_un a{};
    // sun_path is a fixed array, 108 bytes on Linux, so a path of up to 107 characters fits
    // together with its NUL. A longer one would overrun the array in memcpy and is reported as not
    // reachable instead.
    if (path.size() >= sizeof a.sun_path) return false;
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Tries to bind the port without listening on it. The answer holds for the moment of the call
// only, since the socket is closed again and reserves nothing.
bool portFree(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Starts argv in the background with stdin/stdout/stderr on `log`.
pid_t spawn(const std::vector<std::string> &argv, const std::string &log)
{
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Append mode keeps the output of an earlier run when a server is stopped and started
        // again in the same folder. The descriptor is opened for reading too because it also
        // serves as standard input.
        int fd = ::open(log.c_str(), O_RDWR | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            // If the parent had a standard descriptor closed, open may return 0, 1 or 2 here, and
            // that one has to stay open.
            if (fd > 2) ::close(fd);
        }
        std::vector<char *> args;
        // execv does not search PATH, so argv[0] must be a full path. If the exec fails, the child
        // leaves with 127 through _exit, which skips the parent's exit handlers, and
        // waitUntilListening() reports it as an early exit.
        for (auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Looks for an exited child before each probe, so a daemon that rejects its configuration is
// reported with its log at once and not after 15 seconds. The daemon must therefore stay in the
// foreground: one that forks and lets its first process end counts as failed.
void waitUntilListening(pid_t pid, uint16_t port, const std::string &what, const std::string &log)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            throw std::runtime_error(what + " exited at start-up:\n" + readText(log));
        if (canConnect(port)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error(what + " did not start listening on port " + std::to_string(port));
}

// Waits until the process has really ended, so its port and files are no longer in use when this
// returns. Resetting pid through the reference makes a second call, such as stop() followed by the
// destructor, do nothing.
void terminate(pid_t &pid)
{
    // kill() gives 0 and negative numbers a wider meaning: -1 would signal every process the
    // caller may reach.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Tells apart the scratch folders of one process; the process id in the name does so between
// processes.
std::atomic<int> g_counter{0};
} // namespace

const TestAccount &testAccount()
{
    static TestAccount account;
    static std::once_flag once;
    // If the set-up throws, call_once does not count it as done, so the next call tries again.
    std::call_once(once, [] {
        std::string out = run("bash " + quote(script("peer-account.sh")));
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            // The script reports the account as lines such as user=varnextest, whose first five
            // characters are the key. Other lines are ignored, which matters because run() mixes
            // standard error into the output.
            if (line.rfind("user=", 0) == 0)
                account.user = line.substr(5);
            else if (line.rfind("home=", 0) == 0)
                account.home = line.substr(5);
        }
        account.password = trimmed(readText(std::string(kStateDir) + "/password"));
        account.keyPassphrase = trimmed(readText(std::string(kStateDir) + "/passphrase"));
        if (account.user.empty() || account.password.empty()) throw std::runtime_error("test account set-up failed");
    });
    return account;
}

const TestAccount &shellAccount(const std::string &shell)
{
    // The lock is held while the script runs, so a second thread asking for the same shell waits
    // and then finds the cached entry. References into a std::map survive later inserts, so
    // callers may keep the result.
    static std::mutex mutex;
    static std::map<std::string, TestAccount> accounts;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = accounts.find(shell);
    if (it != accounts.end()) return it->second;
    const TestAccount &base = testAccount();
    // "/usr/bin/fish" gives "varnextest-fish". Two paths with the same file name share one user,
    // although each has its own cache entry.
    std::string user = "varnextest-" + shell.substr(shell.rfind('/') + 1);
    run("VARNEX_PEER_USER=" + quote(user) + " VARNEX_PEER_SHELL=" + quote(shell) + " bash " +
        quote(script("peer-account.sh")));
    // Copying the base account carries over the password and key pass phrase; just the user and
    // home are replaced. The home comes from the user database because the script's output is not
    // parsed here.
    TestAccount account = base;
    account.user = user;
    struct passwd *pw = ::getpwnam(user.c_str());
    if (!pw) throw std::runtime_error("account set-up failed for " + user);
    account.home = pw->pw_dir;
    return accounts.emplace(shell, account).first->second;
}

// The result is also the file name below the keys folder, so it must match what the script creates
// there. A new KeyKind needs a case here, or it falls through to the plain ed25519 key.
const char *keyKindName(KeyKind kind)
{
    switch (kind) {
    case KeyKind::Ed25519: return "ed25519";
    case KeyKind::Ed25519Passphrase: return "ed25519_passphrase";
    case KeyKind::Ecdsa: return "ecdsa";
    case KeyKind::EcdsaPemPassphrase: return "ecdsa_pem_passphrase";
    case KeyKind::Rsa: return "rsa";
    case KeyKind::RsaPassphrase: return "rsa_passphrase";
    case KeyKind::RsaPem: return "rsa_pem";
    case KeyKind::RsaPemPassphrase: return "rsa_pem_passphrase";
    case KeyKind::Stranger: return "stranger";
    }
    return "ed25519";
}

std::string keyPath(KeyKind kind)
{
    // Makes sure the set-up script has run, so the key files are in place before their path is
    // handed out.
    testAccount();
    return std::string(kStateDir) + "/keys/" + keyKindName(kind);
}

bool keyHasPassphrase(KeyKind kind)
{
    return kind == KeyKind::Ed25519Passphrase || kind == KeyKind::EcdsaPemPassphrase ||
           kind == KeyKind::RsaPassphrase || kind == KeyKind::RsaPemPassphrase;
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. Nothing holds
// the port after the return, so the caller should start its listener soon.
uint16_t freePort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// ---- ScratchDir

ScratchDir::ScratchDir()
{
    const TestAccount &acc = testAccount();
    // For process 1234 the first folder is t-1234-0 below the account's home, the next t-1234-1.
    // Process ids recur, so a folder left by an earlier run is removed first.
    m_path = acc.home + "/t-" + std::to_string(::getpid()) + "-" + std::to_string(g_counter++);
    run("rm -rf " + quote(m_path) + " && install -d -m 0755 -o " + acc.user + " -g " + acc.user + " " + quote(m_path));
}

ScratchDir::~ScratchDir()
{
    // An exception leaving a destructor would end the test process, so a failed clean-up is
    // dropped. The semicolon lets the removal go ahead even if chmod fails.
    try {
        run("chmod -R u+rwx " + quote(m_path) + " 2>/dev/null; rm -rf " + quote(m_path));
    } catch (...) {}
}

std::string ScratchDir::writeFile(const std::string &name, const std::string &content) const
{
    std::string path = m_path + "/" + name;
    {
        // The inner block closes the stream, so the content is flushed before the file changes
        // owner and its path is returned. Folders inside name must exist already.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    const TestAccount &acc = testAccount();
    struct passwd *pw = ::getpwnam(acc.user.c_str());
    if (pw && ::chown(path.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("cannot chown " + path);
    return path;
}

std::string ScratchDir::makeDir(const std::string &name) const
{
    const TestAccount &acc = testAccount();
    std::string path = m_path + "/" + name;
    // install gives the owner to the last folder of the path only; missing parents get default
    // attributes. Create "a" before "a/b" if the user must own both.
    run("install -d -m 0755 -o " + acc.user + " -g " + acc.user + " " + quote(path));
    return path;
}

// ---- SshAgent

SshAgent::SshAgent()
{
    m_dir = makeTempDir("varnex-agent.");
    m_socket = m_dir + "/agent.sock";
    const std::string log = m_dir + "/agent.log";
    // -D keeps the agent in the foreground, so m_pid is the agent itself, and -a fixes the socket
    // path in advance.
    m_pid = spawn({"/usr/bin/ssh-agent", "-D", "-a", m_socket}, log);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!canConnectUnix(m_socket)) {
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            // waitpid has already collected the child, so its number may be reused and must not be
            // signalled.
            m_pid = -1;
            throw std::runtime_error("ssh-agent exited at start-up:\n" + readText(log));
        }
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("ssh-agent did not start listening");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

SshAgent::~SshAgent()
{
    terminate(m_pid);
    try {
        run("rm -rf " + quote(m_dir));
    } catch (...) {}
}

void SshAgent::add(const std::string &privateKeyPath) const
{
    // The variable is set for this one command, leaving the test process's own environment alone.
    // A key the agent does not take makes ssh-add fail, and run() throws.
    run("SSH_AUTH_SOCK=" + quote(m_socket) + " ssh-add " + quote(privateKeyPath) + " </dev/null");
}

// ---- SshServer

SshServer::SshServer(SshOptions options) : m_options(options)
{
    testAccount();
    m_dir = makeTempDir("varnex-sshd.");
    // Chosen once and written into the configuration, so stop() and start() keep the same port.
    m_port = freePort();
    prepare(false);
    start();
}

SshServer::~SshServer()
{
    stop();
    run("rm -rf " + quote(m_dir));
}

// Used for the first start and again for new host keys. The edits at the end must follow the
// script, because they change the sshd_config it leaves behind.
void SshServer::prepare(bool newHostKeys)
{
    std::string users = testAccount().user;
    for (const auto &u : m_options.extraUsers) users += " " + u;
    std::string cmd = "bash " + quote(script("sshd-prepare.sh")) + " " + quote(m_dir) + " " + std::to_string(m_port) +
                      " " + quote(users);
    if (!m_options.passwordAuthentication) cmd += " --no-password";
    if (!m_options.keyboardInteractive) cmd += " --no-kbdint";
    if (newHostKeys) cmd += " --new-host-keys";
    run(cmd);
    // sed replaces an existing line that begins with MaxSessions; with maxSessions 3 it becomes
    // "MaxSessions 3".
    if (m_options.maxSessions > 0)
        run("sed -i 's/^MaxSessions .*/MaxSessions " + std::to_string(m_options.maxSessions) + "/' " +
            quote(m_dir + "/sshd_config"));
    // The %s format writes the line as it is, percent signs and backslashes included. sshd keeps
    // the first value it reads for a keyword such as MaxSessions, so an appended line cannot
    // override an earlier one.
    for (const std::string &line : m_options.configLines)
        run("printf '%s\\n' " + quote(line) + " >> " + quote(m_dir + "/sshd_config"));
}

void SshServer::start()
{
    if (m_pid > 0) return;
    std::string log = m_dir + "/sshd.log";
    // -e sends the log to standard error, which spawn() points at sshd.log, the file log() reads.
    m_pid = spawn({"/usr/sbin/sshd", "-D", "-e", "-f", m_dir + "/sshd_config"}, log);
    waitUntilListening(m_pid, m_port, "sshd", log);
}

void SshServer::stop() { terminate(m_pid); }

// The port stays the same, so a client that remembered the old key meets a different one at a
// known address.
void SshServer::restartWithNewHostKey()
{
    stop();
    prepare(true);
    start();
}

std::string SshServer::hostKeyFingerprint() const
{
    std::string out = run("ssh-keygen -lf " + quote(m_dir + "/ssh_host_ed25519_key.pub"));
    std::istringstream s(out);
    std::string bits, fingerprint;
    // ssh-keygen prints the key size, the fingerprint, a comment and the type, as in "256
    // SHA256:... (ED25519)"; the second word is the one wanted.
    s >> bits >> fingerprint;
    return fingerprint;
}

std::string SshServer::log() const { return readText(m_dir + "/sshd.log"); }

// ---- FtpServer

FtpServer::FtpServer(Mode mode, FtpOptions options) : m_mode(mode)
{
    testAccount();
    m_dir = makeTempDir("varnex-vsftpd.");
    m_port = freePort();
    // A block of 40 passive ports that are free now.
    std::mt19937 rng(std::random_device{}());
    // base lies between 30000 and 54999, so the last port of a block is at most 55038 and fits 16
    // bits. m_pasvMin stays 0 until a whole block is free, and the inner loop gives up a block at
    // its first taken port.
    for (int attempt = 0; attempt < 50 && !m_pasvMin; ++attempt) {
        uint16_t base = uint16_t(30000 + rng() % 25000);
        bool ok = true;
        for (uint16_t p = base; p < base + 40 && ok; ++p) ok = portFree(p);
        if (ok) m_pasvMin = base;
    }
    if (!m_pasvMin) throw std::runtime_error("no free passive port range");
    // Both ends of the range are included: a base of 30000 gives 30000 to 30039, which is 40
    // ports.
    run("bash " + quote(script("vsftpd-prepare.sh")) + " " + quote(m_dir) + " " + std::to_string(m_port) + " " +
        std::to_string(m_pasvMin) + " " + std::to_string(m_pasvMin + 39) + " " + (tls() ? "tls" : "plain") + " " +
        std::to_string(options.maxPerIp > 0 ? options.maxPerIp : 200));
    start();
}

FtpServer::~FtpServer()
{
    stop();
    run("rm -rf " + quote(m_dir));
}

void FtpServer::start()
{
    if (m_pid > 0) return;
    // vsftpd reports start-up errors on file descriptor 0: point it at a log.
    std::string errlog = m_dir + "/startup.log";
    // No option here asks for the foreground, so the configuration must keep vsftpd there for
    // m_pid to remain valid.
    m_pid = spawn({"/usr/sbin/vsftpd", m_dir + "/vsftpd.conf"}, errlog);
    waitUntilListening(m_pid, m_port, "vsftpd", errlog);
}

void FtpServer::stop() { terminate(m_pid); }

std::string FtpServer::certificateFingerprint() const
{
    if (!tls()) return {};
    std::string out = trimmed(run("openssl x509 -noout -fingerprint -sha256 -in " + quote(certificatePath())));
    // openssl prints a label, an equals sign and the hex pairs; the part after the sign is
    // returned.
    auto eq = out.find('=');
    return eq == std::string::npos ? out : out.substr(eq + 1);
}

std::string FtpServer::log() const { return readText(m_dir + "/vsftpd.log"); }

// ---- ProftpdServer

ProftpdServer::ProftpdServer(FtpServer::Mode mode, bool allowStoreRestart) : m_mode(mode)
{
    testAccount();
    m_dir = makeTempDir("varnex-proftpd.");
    m_port = freePort();
    std::mt19937 rng(std::random_device{}());
    uint16_t pasvMin = 0;
    for (int attempt = 0; attempt < 50 && !pasvMin; ++attempt) {
        uint16_t base = uint16_t(30000 + rng() % 25000);
        bool ok = true;
        for (uint16_t p = base; p < base + 40 && ok; ++p) ok = portFree(p);
        if (ok) pasvMin = base;
    }
    if (!pasvMin) throw std::runtime_error("no free passive port range");
    // The script prints the path of the proftpd binary. The whole trimmed output becomes argv[0],
    // so the script must write nothing else, not even to standard error.
    std::string binary =
        trimmed(run("bash " + quote(script("proftpd-prepare.sh")) + " " + quote(m_dir) + " " + std::to_string(m_port) +
                    " " + std::to_string(pasvMin) + " " + std::to_string(pasvMin + 39) + " " +
                    (tls() ? "tls" : "plain") + " " + (allowStoreRestart ? "restart" : "norestart")));
    std::string errlog = m_dir + "/startup.log";
    // -n: stays in the foreground; -q: no per-session chatter on stderr.
    m_pid = spawn({binary, "-n", "-q", "-c", m_dir + "/proftpd.conf"}, errlog);
    waitUntilListening(m_pid, m_port, "proftpd", errlog);
}

ProftpdServer::~ProftpdServer()
{
    terminate(m_pid);
    run("rm -rf " + quote(m_dir));
}

std::string ProftpdServer::certificateFingerprint() const
{
    if (!tls()) return {};
    std::string out = trimmed(run("openssl x509 -noout -fingerprint -sha256 -in " + quote(m_dir + "/cert.pem")));
    auto eq = out.find('=');
    return eq == std::string::npos ? out : out.substr(eq + 1);
}

std::string ProftpdServer::log() const { return readText(m_dir + "/commands.log"); }

// ---- BlackHole / SilentServer

namespace {
// Unlike freePort(), the socket stays open, so the port remains taken from the moment it is
// chosen. The caller owns the returned descriptor and must close it.
int listenOn(uint16_t &port, int backlog)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}
} // namespace

BlackHole::BlackHole()
{
    // The filler is never accepted, so it occupies the queue for as long as both sockets are open.
    // It connects before the constructor returns, so the port is already blocked when a test first
    // reads it.
    m_listener = listenOn(m_port, 0);
    // One connection fills a backlog of 0; later SYNs are dropped.
    m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(m_port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(m_filler, reinterpret_cast<sockaddr *>(&a), sizeof a);
}

BlackHole::~BlackHole()
{
    ::close(m_filler);
    ::close(m_listener);
}

// The kernel completes handshakes for a listening socket without accept(), so clients connect
// although no thread serves them. The backlog of 64 bounds how many can wait at once.
SilentServer::SilentServer() { m_listener = listenOn(m_port, 64); }

SilentServer::~SilentServer() { ::close(m_listener); }

} // namespace varnex::testpeers
