// A server that freezes in the middle of a transfer, a listing or a command:
// every such stall ends with TIMEOUT after the configured time-out (not a
// multiple of it), and the message states how long the engine really waited.
// The freeze comes from a relay in this process that stops forwarding after
// a chosen number of bytes, with the real sshd and vsftpd behind it.
#include "enginetestsupport.h"
#include "stallrelay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>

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
enum class Op { Download, Upload, List, Size };

struct Case
{
    const char *name;
    Peer peer;
    Op op;
    Stream stream;
    Direction direction;
    uint64_t after; // bytes forwarded before the freeze
};

// The whole seconds a message says the engine waited ("... for 3 seconds").
std::optional<long> statedWait(const std::string &message)
{
    static const std::regex number(R"((\d+) seconds?)");
    std::smatch m;
    if (!std::regex_search(message, m, number))
        return std::nullopt;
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
    for (int i = 0; i < 400; ++i)
        scratch.writeFile("many/entry-with-a-rather-long-name-" + std::to_string(i), "x");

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
            rc_error_free(rc_trust_host("127.0.0.1", relay->port(), RC_KIND_HOST_KEY,
                                        ssh->hostKeyFingerprint().c_str()));
        } else if (tc.peer == Peer::Ftp) {
            relay = std::make_unique<StallRelay>(ftp->port(), true);
            conn = ftpConn(*ftp);
        } else {
            // TLS hides passive replies: only the control connection passes the relay.
            relay = std::make_unique<StallRelay>(ftps->port(), false);
            conn = ftpConn(*ftps);
            rc_error_free(rc_trust_host("127.0.0.1", relay->port(), RC_KIND_CERTIFICATE,
                                        ftps->certificateFingerprint().c_str()));
        }
        conn.port = relay->port();
        // A logged-in pooled session first, so the stall hits the operation itself.
        std::vector<Entry> entries;
        Outcome warm = list(conn, scratch.path(), entries);
        ASSERT_TRUE(warm.ok) << warm.code << ": " << warm.message;

        relay->freezeAfter(tc.stream, tc.direction, tc.after);
        rc_connection c = conn.c();
        const auto start = std::chrono::steady_clock::now();
        Outcome o;
        uint64_t bytes = 0;
        switch (tc.op) {
        case Op::Download:
            o = take(rc_download_file(&c, bigRemote.c_str(), (localDir() + "/big-download").c_str(), &bytes));
            break;
        case Op::Upload:
            o = take(rc_upload_file(&c, bigLocal.c_str(), (scratch / "uploaded").c_str(), &bytes));
            break;
        case Op::List:
            o = list(conn, scratch / "many", entries);
            break;
        case Op::Size: {
            int exists = 0;
            uint64_t size = 0;
            o = take(rc_get_remote_file_size(&c, bigRemote.c_str(), &exists, &size));
            break;
        }
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

} // namespace
