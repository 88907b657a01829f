// A server that freezes in the middle of a transfer, a listing or a command:
// every such stall ends with TIMEOUT after the configured time-out (not a
// multiple of it), and the message states how long the engine really waited.
// The freeze comes from a relay in this process that stops forwarding after
// a chosen number of bytes, with the real sshd and vsftpd behind it.
#include "enginetestsupport.h"
#include "stallrelay.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

using namespace enginetest;
using namespace varnex::testpeers;
using Stream = StallRelay::Stream;
using Direction = StallRelay::Direction;

namespace {

constexpr uint32_t kTimeout = 3;

class Stalls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ssh = std::make_unique<SshServer>();
        ftp = std::make_unique<FtpServer>();
        ftps = std::make_unique<FtpServer>(FtpServer::Mode::Tls);
    }
    static void TearDownTestSuite()
    {
        rc_shutdown();
        ssh.reset();
        ftp.reset();
        ftps.reset();
    }
    void SetUp() override
    {
        rc_shutdown();
        rc_set_connection_timeout(kTimeout);
    }
    void TearDown() override
    {
        rc_shutdown();
        rc_set_connection_timeout(30);
    }

    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<FtpServer> ftp;
    static std::unique_ptr<FtpServer> ftps;
    ScratchDir scratch;
};
std::unique_ptr<SshServer> Stalls::ssh;
std::unique_ptr<FtpServer> Stalls::ftp;
std::unique_ptr<FtpServer> Stalls::ftps;

enum class Peer { Sftp, Ftp, Ftps };
enum class Op { Download, Upload, List, ListLinks, Size };

struct Case
{
    const char *name;
    Peer peer;
    Op op;
    Stream stream;
    Direction direction;
    uint64_t after;              // bytes forwarded before the freeze
    const char *reply = nullptr; // or: freeze instead of passing on this FTP reply
    int skip = 0;                // after this many such replies passed
};

// The whole seconds a message says the engine waited ("... for 3 seconds").
std::optional<long> statedWait(const std::string &message)
{
    static const std::regex number(R"((\d+) seconds?)");
    std::smatch m;
    if (!std::regex_search(message, m, number)) return std::nullopt;
    return std::stol(m[1]);
}

TEST_F(Stalls, AFrozenPeerEndsTheCallAfterTheTimeOutWithTheRealWait)
{
    const std::string big = randomBytes(32 * 1024 * 1024, 4);
    const std::string bigRemote = scratch.writeFile("big", big);
    const std::string bigLocal = localDir() + "/big-upload";
    writeFile(bigLocal, big);
    // Large enough that a listing spans many reads on either protocol.
    scratch.makeDir("many");
    for (int i = 0; i < 400; ++i) scratch.writeFile("many/entry-with-a-rather-long-name-" + std::to_string(i), "x");
    scratch.makeDir("links");
    scratch.makeDir("links/real");
    ASSERT_EQ(::symlink("real", (scratch / "links/link").c_str()), 0);

    const std::vector<Case> cases = {
        {"sftp download", Peer::Sftp, Op::Download, Stream::Control, Direction::ToClient, 1 << 20},
        {"sftp upload", Peer::Sftp, Op::Upload, Stream::Control, Direction::ToServer, 1 << 20},
        {"sftp listing", Peer::Sftp, Op::List, Stream::Control, Direction::ToClient, 8 * 1024},
        {"sftp request", Peer::Sftp, Op::Size, Stream::Control, Direction::ToServer, 0},
        {"ftp download", Peer::Ftp, Op::Download, Stream::Data, Direction::ToClient, 1 << 20},
        {"ftp upload", Peer::Ftp, Op::Upload, Stream::Data, Direction::ToServer, 1 << 20},
        {"ftp listing", Peer::Ftp, Op::List, Stream::Data, Direction::ToClient, 8 * 1024},
        {"ftp control", Peer::Ftp, Op::List, Stream::Control, Direction::ToServer, 0},
        {"ftp control reply", Peer::Ftp, Op::Size, Stream::Control, Direction::ToClient, 0},
        {"ftp download, no final reply", Peer::Ftp, Op::Download, Stream::Control, Direction::ToClient, 0, "226"},
        // The listing looks where a link points (CWD); that answer never comes.
        {"ftp listing, link lookup", Peer::Ftp, Op::ListLinks, Stream::Control, Direction::ToClient, 0, "250", 1},
        {"ftps control", Peer::Ftps, Op::List, Stream::Control, Direction::ToServer, 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        Conn conn;
        std::unique_ptr<StallRelay> relay;
        if (tc.peer == Peer::Sftp) {
            relay = std::make_unique<StallRelay>(ssh->port(), false);
            conn = sshConn(*ssh);
            rc_error_free(
                rc_trust_host("127.0.0.1", relay->port(), RC_KIND_HOST_KEY, ssh->hostKeyFingerprint().c_str()));
        } else if (tc.peer == Peer::Ftp) {
            relay = std::make_unique<StallRelay>(ftp->port(), true);
            conn = ftpConn(*ftp);
        } else {
            // TLS hides passive replies: only the control connection passes the relay.
            relay = std::make_unique<StallRelay>(ftps->port(), false);
            conn = ftpConn(*ftps);
            rc_error_free(
                rc_trust_host("127.0.0.1", relay->port(), RC_KIND_CERTIFICATE, ftps->certificateFingerprint().c_str()));
        }
        conn.port = relay->port();
        // A logged-in pooled session first, so the stall hits the operation itself.
        std::vector<Entry> entries;
        Outcome warm = list(conn, scratch.path(), entries);
        ASSERT_TRUE(warm.ok) << warm.code << ": " << warm.message;

        if (tc.reply)
            relay->freezeOnReply(tc.reply, tc.skip);
        else
            relay->freezeAfter(tc.stream, tc.direction, tc.after);
        rc_connection c = conn.c();
        const auto start = std::chrono::steady_clock::now();
        Outcome o;
        uint64_t bytes = 0;
        switch (tc.op) {
        case Op::Download:
            o = take(rc_download_file(&c, bigRemote.c_str(), (localDir() + "/big-download").c_str(), &bytes));
            break;
        case Op::Upload: o = take(rc_upload_file(&c, bigLocal.c_str(), (scratch / "uploaded").c_str(), &bytes)); break;
        case Op::List: o = list(conn, scratch / "many", entries); break;
        case Op::ListLinks: o = list(conn, scratch / "links", entries); break;
        case Op::Size: {
            int exists = 0;
            uint64_t size = 0;
            o = take(rc_get_remote_file_size(&c, bigRemote.c_str(), &exists, &size));
            break;
        }
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%-30s %s after %.2f s: %s\n", tc.name, o.code.c_str(), elapsed, o.message.c_str());
        EXPECT_TRUE(relay->fired()) << "the stall never happened";
        EXPECT_EQ(o.code, "TIMEOUT") << o.message;
        // Correctness bounds: not before the time-out, not a multiple of it.
        EXPECT_GE(elapsed, kTimeout - 0.05);
        EXPECT_LE(elapsed, kTimeout + 1.5);
        auto stated = statedWait(o.message);
        ASSERT_TRUE(stated) << o.message;
        EXPECT_GE(*stated, long(kTimeout)) << o.message;
        EXPECT_LE(std::abs(double(*stated) - elapsed), 1.0) << o.message << " after " << elapsed << " s";
        relay.reset();
    }
}

// Stalls while logging in, at several points of each protocol's set-up
// (connect, key exchange or TLS handshake, authentication, channel or first
// command): the relay freezes after the given number of bytes. Which step a
// byte count hits depends on the server; every one must end the same way.
TEST_F(Stalls, AFreezeWhileLoggingInEndsAfterTheTimeOut)
{
    struct Case
    {
        Peer peer;
        Direction direction;
        uint64_t after;
    };
    const std::vector<Case> cases = {
        {Peer::Sftp, Direction::ToClient, 0},    {Peer::Sftp, Direction::ToClient, 600},
        {Peer::Sftp, Direction::ToClient, 1800}, {Peer::Sftp, Direction::ToServer, 600},
        {Peer::Sftp, Direction::ToServer, 1200}, {Peer::Ftp, Direction::ToClient, 0},
        {Peer::Ftp, Direction::ToClient, 60},    {Peer::Ftp, Direction::ToServer, 25},
        {Peer::Ftps, Direction::ToClient, 200},  {Peer::Ftps, Direction::ToClient, 1500},
        {Peer::Ftps, Direction::ToServer, 120},  {Peer::Ftps, Direction::ToServer, 400},
    };
    for (const auto &tc : cases) {
        const char *name = tc.peer == Peer::Sftp ? "sftp" : tc.peer == Peer::Ftp ? "ftp" : "ftps";
        SCOPED_TRACE(std::string(name) +
                     (tc.direction == Direction::ToClient ? " to client after " : " to server after ") +
                     std::to_string(tc.after));
        rc_shutdown();
        Conn conn;
        std::unique_ptr<StallRelay> relay;
        if (tc.peer == Peer::Sftp) {
            relay = std::make_unique<StallRelay>(ssh->port(), false);
            conn = sshConn(*ssh);
            rc_error_free(
                rc_trust_host("127.0.0.1", relay->port(), RC_KIND_HOST_KEY, ssh->hostKeyFingerprint().c_str()));
        } else {
            const FtpServer &server = tc.peer == Peer::Ftp ? *ftp : *ftps;
            relay = std::make_unique<StallRelay>(server.port(), false);
            conn = ftpConn(server);
            if (server.tls())
                rc_error_free(rc_trust_host("127.0.0.1", relay->port(), RC_KIND_CERTIFICATE,
                                            server.certificateFingerprint().c_str()));
        }
        conn.port = relay->port();
        relay->freezeAfter(Stream::Control, tc.direction, tc.after);
        const auto start = std::chrono::steady_clock::now();
        std::vector<Entry> entries;
        Outcome o = list(conn, scratch.path(), entries);
        const auto end = std::chrono::steady_clock::now();
        ASSERT_TRUE(relay->fired()) << "the stall never happened";
        const double total = std::chrono::duration<double>(end - start).count();
        const double sinceFreeze = std::chrono::duration<double>(end - relay->firedAt()).count();
        std::printf("%-28s %s %.2f s after the freeze: %s\n",
                    (std::string(name) + " " + std::to_string(tc.after)).c_str(), o.code.c_str(), sinceFreeze,
                    o.message.c_str());
        EXPECT_EQ(o.code, "TIMEOUT") << o.message;
        EXPECT_GE(total, kTimeout - 0.05);
        EXPECT_LE(sinceFreeze, kTimeout + 1.5);
        auto stated = statedWait(o.message);
        ASSERT_TRUE(stated) << o.message;
        EXPECT_GE(*stated, long(kTimeout)) << o.message;
        EXPECT_LE(double(*stated), total + 0.5) << o.message;
    }
}

// The vsftpd process that runs as the user for the last session (it reads
// the commands and moves the data; the login line comes from its parent).
pid_t sessionProcess(const FtpServer &server)
{
    const std::string log = server.log();
    const std::string marker = "] [" + testAccount().user + "] FTP command";
    auto at = log.rfind(marker);
    if (at == std::string::npos) return -1;
    auto start = log.rfind("[pid ", at);
    return start == std::string::npos ? -1 : pid_t(std::stol(log.substr(start + 5)));
}

// TLS hides the passive replies from the relay, so here the vsftpd process
// serving the session is stopped (SIGSTOP) once the transfer is under way.
TEST_F(Stalls, AnFtpsTransferWhoseServerFreezesMidwayEndsAfterTheTimeOut)
{
    const std::string big = randomBytes(64 * 1024 * 1024, 5);
    const std::string remote = scratch.writeFile("big-ftps", big);
    const std::string local = localDir() + "/big-ftps-source";
    writeFile(local, big);
    trust(*ftps);
    const Conn conn = ftpConn(*ftps);
    for (bool upload : {false, true}) {
        SCOPED_TRACE(upload ? "upload" : "download");
        rc_shutdown();
        std::vector<Entry> entries;
        ASSERT_TRUE(list(conn, scratch.path(), entries).ok);
        const pid_t server = sessionProcess(*ftps);
        ASSERT_GT(server, 0);

        Outcome o;
        std::atomic<bool> finished{false};
        const std::string id = upload ? "ftps-up" : "ftps-down";
        std::thread transfer([&] {
            rc_connection c = conn.c();
            uint64_t bytes = 0;
            o = upload ? take(rc_upload_file_tracked(&c, local.c_str(), (scratch / "up-ftps").c_str(), 0, id.c_str(),
                                                     &bytes))
                       : take(rc_download_file_tracked(&c, remote.c_str(), (localDir() + "/down-ftps").c_str(), 0,
                                                       id.c_str(), &bytes));
            finished = true;
        });
        std::optional<std::chrono::steady_clock::time_point> stoppedAt;
        while (!stoppedAt && !finished) {
            uint64_t done = 0, total = 0;
            if (rc_get_transfer_progress(id.c_str(), &done, &total) && done >= (1u << 20)) {
                ::kill(server, SIGSTOP);
                stoppedAt = std::chrono::steady_clock::now();
            } else {
                std::this_thread::yield();
            }
        }
        transfer.join();
        const double elapsed =
            stoppedAt ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *stoppedAt).count() : 0;
        ::kill(server, SIGCONT);
        std::printf("ftps %-10s %s %.2f s after the freeze: %s\n", upload ? "upload" : "download", o.code.c_str(),
                    elapsed, o.message.c_str());
        ASSERT_TRUE(stoppedAt) << "the transfer ended before the freeze: " << o.message;
        EXPECT_EQ(o.code, "TIMEOUT") << o.message;
        EXPECT_GE(elapsed, kTimeout - 0.05);
        EXPECT_LE(elapsed, kTimeout + 1.5);
        auto stated = statedWait(o.message);
        ASSERT_TRUE(stated) << o.message;
        EXPECT_LE(std::abs(double(*stated) - elapsed), 1.0) << o.message << " after " << elapsed << " s";
    }
}

} // namespace
