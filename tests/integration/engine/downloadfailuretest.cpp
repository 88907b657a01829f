// Downloads that fail midway, against real sshd and vsftpd: a plain download
// leaves the file it was replacing as it was (and no temporary file); a
// tracked one keeps the bytes it wrote and resumes from them.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

using namespace enginetest;
using namespace varnex::testpeers;
namespace fs = std::filesystem;

namespace {

// The port in the zeroed address is 0, so the kernel picks a free one, which getsockname then
// reads back for the caller. The caller owns the returned descriptor.
int listenLoopback(uint16_t &port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0)
        throw std::runtime_error("cannot listen");
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Gives -1 when nobody accepts the connection, with the descriptor already closed; otherwise the
// caller owns it.
int connectLoopback(uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A TCP relay on 127.0.0.1 to a real server that drops a connection once the
// server has sent `cutAfter` bytes on it. With ftp set it relays an FTP
// control connection: each passive data port the server announces (EPSV) is
// replaced by a relay of its own, which is the one that cuts.
class CuttingProxy
{
public:
    // The socket is listening and the port is known before the thread starts, so port() can be
    // used as soon as the constructor returns. A client that connects before the first accept
    // waits in the backlog.
    CuttingProxy(uint16_t target, uint64_t cutAfter, bool ftp) : m_target(target), m_cutAfter(cutAfter), m_ftp(ftp)
    {
        m_listener = listenLoopback(m_port);
        m_thread = std::thread([this] { acceptLoop(); });
    }
    ~CuttingProxy()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // The accepting thread ends first, so no relay is added while the list is walked. The data
        // proxies go last because control relays create them.
        m_thread.join();
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &t : m_relays) t.join();
        m_data.clear();
    }
    uint16_t port() const { return m_port; }
    // Connections cut so far (data relays included).
    int cuts() const
    {
        // A control relay does not cut by itself, so for FTP the number comes from the data
        // proxies, each of which counts its own.
        int n = m_cuts;
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto &d : m_data) n += d->cuts();
        return n;
    }

private:
    void acceptLoop()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            // The timeout makes the loop look at m_stop at least every 100 ms, even when nobody
            // connects.
            if (::poll(&p, 1, 100) <= 0) continue;
            int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            int server = connectLoopback(m_target);
            if (server < 0) {
                ::close(client);
                continue;
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            // The thread is kept in the list so that the destructor can join it. Each connection
            // has its own relay and its own byte count.
            m_relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    // EPSV answers name the relay's port instead of the server's.
    std::string rewrite(std::string line)
    {
        // Other replies pass unchanged. For "229 Entering Extended Passive Mode (|||50123|)" the
        // digits between "(|||" and "|)" give 50123. A new proxy to that port is started, and if
        // it listens on 40001 the client reads "(|||40001|)". EPSV names a port and no address, so
        // the client stays on loopback.
        if (line.rfind("229 ", 0) != 0) return line;
        auto open = line.find("(|||");
        auto close = line.find("|)", open == std::string::npos ? 0 : open);
        if (open == std::string::npos || close == std::string::npos) return line;
        uint16_t dataPort = uint16_t(std::stoi(line.substr(open + 4, close - open - 4)));
        // The data proxy gets the same limit but passes raw bytes. It is already listening when
        // the client learns its port, and m_data keeps it alive after this call.
        auto proxy = std::make_unique<CuttingProxy>(dataPort, m_cutAfter, false);
        std::string replaced = line.substr(0, open + 4) + std::to_string(proxy->port()) + line.substr(close);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.push_back(std::move(proxy));
        return replaced;
    }

    // Copies both ways until one side closes, a send fails, the limit is reached or the proxy
    // stops. Bytes from the client are not counted; the limit applies to what the server sends.
    void relay(int client, int server)
    {
        uint64_t fromServer = 0;
        std::string pending; // FTP control: a reply line not complete yet
        char buf[65536];
        bool cut = false;
        while (!m_stop && !cut) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 100) <= 0) continue;
            if (p[0].revents) {
                ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0 || ::send(server, buf, size_t(n), MSG_NOSIGNAL) != n) break;
            }
            if (p[1].revents) {
                ssize_t n = ::read(server, buf, sizeof buf);
                if (n <= 0) break;
                std::string out;
                if (m_ftp) {
                    pending.append(buf, size_t(n));
                    // A read may end in the middle of a reply. Complete lines are forwarded and
                    // the rest waits in pending, so rewrite() always sees a whole line.
                    for (auto eol = pending.find("\r\n"); eol != std::string::npos; eol = pending.find("\r\n")) {
                        out += rewrite(pending.substr(0, eol)) + "\r\n";
                        pending.erase(0, eol + 2);
                    }
                } else {
                    // With a limit of 1048576, 1000000 bytes already passed and 65536 just read,
                    // 48576 are let through and the connection is cut. The subtraction cannot
                    // wrap, since the loop ends once the limit is reached.
                    size_t allowed = size_t(std::min<uint64_t>(uint64_t(n), m_cutAfter - fromServer));
                    out.assign(buf, allowed);
                    fromServer += allowed;
                    cut = fromServer >= m_cutAfter;
                }
                if (!out.empty() && ::send(client, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) break;
            }
        }
        // Counts connections that reached the limit, not those that an endpoint closed, so a test
        // can tell that its failure came from here.
        if (cut) ++m_cuts;
        // A reset, as a dropped link or a killed server gives.
        linger l{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(client);
        ::close(server);
    }

    uint16_t m_target;
    uint64_t m_cutAfter;
    bool m_ftp;
    uint16_t m_port = 0;
    int m_listener = -1;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cuts{0};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::list<std::thread> m_relays;
    std::list<std::unique_ptr<CuttingProxy>> m_data;
};

// Local writes past `bytes` fail (EFBIG), as on a full disk, while set.
class FileSizeLimit
{
public:
    // Going past the limit raises SIGXFSZ, which ends the process by default; ignored, it leaves
    // the write to fail with EFBIG. The limit covers the whole process, so the object should live
    // no longer than the call under test.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, SIG_IGN);
        // Lowers the soft limit and keeps the hard one, so the destructor may raise it again
        // without privileges.
        rlimit r{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

enum class Failure { ConnectionCut, LocalWriteFails };

struct Case
{
    std::string protocol; // "sftp", "ftp", "ftps"
    Failure failure;
};

std::string describe(const Case &c)
{
    return c.protocol + (c.failure == Failure::ConnectionCut ? "_ConnectionCut" : "_LocalWriteFails");
}
// Found by GoogleTest through its name, so a failure prints the case in words instead of raw
// bytes.
void PrintTo(const Case &c, std::ostream *os) { *os << describe(c); }
std::string caseName(const ::testing::TestParamInfo<Case> &info) { return describe(info.param); }

// The limit of 1 MiB is an eighth of the 8 MiB file, so the failure falls well inside the
// transfer. It serves both as the proxy's cut and as the local size limit. Over sftp the proxy
// also counts handshake and packet overhead, so less than 1 MiB of the file gets through.
constexpr uint64_t kCutAfter = 1 << 20;
constexpr size_t kFileSize = 8 << 20;

class DownloadFailure : public ::testing::TestWithParam<Case>
{
protected:
    static void SetUpTestSuite()
    {
        ssh = std::make_unique<SshServer>();
        trust(*ssh);
        ftp = std::make_unique<FtpServer>(FtpServer::Mode::Plain);
        ftps = std::make_unique<FtpServer>(FtpServer::Mode::Tls);
        trust(*ftps);
    }
    static void TearDownTestSuite()
    {
        // The engine is shut down while the servers still run, so its connections end before their
        // peers do.
        rc_shutdown();
        ssh.reset();
        ftp.reset();
        ftps.reset();
    }

    void SetUp() override
    {
        const Case &c = GetParam();
        direct = c.protocol == "sftp" ? sshConn(*ssh) : ftpConn(c.protocol == "ftp" ? *ftp : *ftps);
        content = randomBytes(kFileSize, 7);
        remote = scratch.writeFile("big.bin", content);
        // The name of a parameterized test contains a slash, as in
        // "PlainDownloadLeavesTheOldFileAsItWas/sftp_ConnectionCut", so this is a nested path and
        // needs create_directories. Removing it first clears what an earlier run left.
        folder = localDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }

    // The connection the failing attempt goes through.
    Conn failing()
    {
        // A local write failure needs no proxy: the attempt uses the direct connection and
        // limitIfAsked() makes it fail. In that case proxy stays null, which the tests use to tell
        // the two apart.
        if (GetParam().failure != Failure::ConnectionCut) return direct;
        proxy = std::make_unique<CuttingProxy>(direct.port, kCutAfter, GetParam().protocol == "ftp");
        Conn c = direct;
        c.port = proxy->port();
        if (c.protocol == "sftp") // the same host key, now behind another port
            rc_error_free(rc_trust_host("127.0.0.1", c.port, RC_KIND_HOST_KEY, ssh->hostKeyFingerprint().c_str()));
        return c;
    }
    // Gives null for a cut connection. The caller holds the result in a block around the download,
    // so that later file writes are not limited.
    std::unique_ptr<FileSizeLimit> limitIfAsked()
    {
        if (GetParam().failure == Failure::LocalWriteFails) return std::make_unique<FileSizeLimit>(kCutAfter);
        return nullptr;
    }
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        // Looks for the plain download's temporary files. The tracked test's "big.bin.part" does
        // not contain ".partial-" and so is not counted.
        for (auto &e : fs::directory_iterator(folder))
            if (e.path().filename().string().find(".partial-") != std::string::npos)
                names.push_back(e.path().filename());
        return names;
    }

    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<FtpServer> ftp, ftps;
    Conn direct;
    std::unique_ptr<CuttingProxy> proxy;
    ScratchDir scratch;
    std::string content, remote, folder;
};
std::unique_ptr<SshServer> DownloadFailure::ssh;
std::unique_ptr<FtpServer> DownloadFailure::ftp, DownloadFailure::ftps;

TEST_P(DownloadFailure, PlainDownloadLeavesTheOldFileAsItWas)
{
    const std::string target = folder + "/big.bin";
    const std::string old = "the file the user already had\n";
    // Written before the limit is set. The unusual mode 0640 lets the last part of the test see
    // whether the replacement takes over the old file's permissions.
    writeFile(target, old);
    ::chmod(target.c_str(), 0640);

    Conn c = failing();
    rc_connection rc = c.c();
    uint64_t bytes = 0;
    Outcome o;
    {
        auto limit = limitIfAsked();
        o = take(rc_download_file(&rc, remote.c_str(), target.c_str(), &bytes));
    }
    ASSERT_FALSE(o.ok) << "the failure did not happen";
    if (proxy) {
        // Shows that the download failed because of the cut and not for some other reason. More
        // than one is accepted, since a repeated attempt through the proxy would be cut as well.
        EXPECT_GE(proxy->cuts(), 1);
    }
    EXPECT_EQ(readFile(target), old) << o.code << " " << o.message;
    EXPECT_TRUE(leftovers().empty());
    EXPECT_EQ(o.message.find(".partial-"), std::string::npos) << "the message names the user's file: " << o.message;

    // Complete, it replaces the file (keeping its mode) and leaves nothing else.
    rc = direct.c();
    // The same target over the direct connection and without a limit, which shows that the failed
    // attempt does not stand in the way of a later one.
    o = take(rc_download_file(&rc, remote.c_str(), target.c_str(), &bytes));
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(bytes, kFileSize);
    EXPECT_EQ(sha256(readFile(target)), sha256(content));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_TRUE(leftovers().empty());
}

TEST_P(DownloadFailure, TrackedDownloadKeepsItsBytesAndResumes)
{
    const std::string partial = folder + "/big.bin.part";
    // These bytes must be gone afterwards: offset 0 means starting over, not appending to what is
    // there.
    writeFile(partial, "stale bytes of an older attempt");

    Conn c = failing();
    rc_connection rc = c.c();
    uint64_t bytes = 0;
    Outcome o;
    {
        auto limit = limitIfAsked();
        o = take(rc_download_file_tracked(&rc, remote.c_str(), partial.c_str(), 0, "cut-tracked", &bytes));
    }
    ASSERT_FALSE(o.ok) << "the failure did not happen";
    const std::string kept = readFile(partial);
    // Some bytes must have been kept and some must be missing, or the resume below would have
    // nothing to show. How many arrive depends on the protocol and on buffering, so no exact
    // number is expected.
    EXPECT_GT(kept.size(), 0u);
    EXPECT_LT(kept.size(), kFileSize);
    EXPECT_EQ(kept, content.substr(0, kept.size())) << "offset 0 rewrote the file from its start";
    EXPECT_TRUE(leftovers().empty());

    rc = direct.c();
    // Resumes at the length of the kept file, which the check above showed to be a true prefix of
    // the content.
    o = take(rc_download_file_tracked(&rc, remote.c_str(), partial.c_str(), kept.size(), "cut-resume", &bytes));
    ASSERT_TRUE(o.ok) << o.message;
    // The count covers the whole file, including the part kept earlier: with 1 MiB kept, 7 MiB are
    // fetched and 8 MiB are reported.
    EXPECT_EQ(bytes, kFileSize);
    EXPECT_EQ(sha256(readFile(partial)), sha256(content));
}

// FTPS appears with the local failure alone. The proxy has to read and change EPSV replies, which
// it cannot do once TLS encrypts the control connection.
INSTANTIATE_TEST_SUITE_P(Protocols, DownloadFailure,
                         ::testing::Values(Case{"sftp", Failure::ConnectionCut}, Case{"ftp", Failure::ConnectionCut},
                                           Case{"sftp", Failure::LocalWriteFails},
                                           Case{"ftp", Failure::LocalWriteFails},
                                           Case{"ftps", Failure::LocalWriteFails}),
                         caseName);

} // namespace
