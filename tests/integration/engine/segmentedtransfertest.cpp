// Transfers split into segments over several SFTP channels of one
// connection, against the real sshd. RELAYCORE_TEST_SEGMENTS fixes the split
// so that small files segment on loopback. sshd logs one "subsystem
// 'sftp'" per channel: that count shows whether a transfer was split.
#include "enginetestsupport.h"
#include "stallrelay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace enginetest;
using namespace varnex::testpeers;
using Stream = StallRelay::Stream;
using Direction = StallRelay::Direction;

namespace {

constexpr size_t kLanes = 4;

size_t sftpChannels(const SshServer &server) { return countLines(server.log(), "subsystem 'sftp'"); }

class Segments : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ssh = std::make_unique<SshServer>();
        SshOptions single;
        single.maxSessions = 1;
        sshSingle = std::make_unique<SshServer>(single);
    }
    static void TearDownTestSuite()
    {
        rc_shutdown();
        ssh.reset();
        sshSingle.reset();
    }
    void SetUp() override
    {
        rc_shutdown();
        ::setenv("RELAYCORE_TEST_SEGMENTS", "4,1048576", 1);
    }
    void TearDown() override
    {
        rc_shutdown();
        rc_set_connection_timeout(30);
        ::unsetenv("RELAYCORE_TEST_SEGMENTS");
    }

    // The SSH server behind a relay the test can freeze or cut, trusted and
    // with one listing done (the pool holds the connection); an empty host
    // when that listing failed.
    Conn throughRelay(const StallRelay &relay)
    {
        Conn conn = sshConn(*ssh);
        conn.port = relay.port();
        rc_error_free(rc_trust_host("127.0.0.1", relay.port(), RC_KIND_HOST_KEY, ssh->hostKeyFingerprint().c_str()));
        std::vector<Entry> entries;
        if (!list(conn, scratch.path(), entries).ok) conn.host.clear();
        return conn;
    }

    struct DirectionCase
    {
        const char *name;
        bool upload;
        Direction direction;
    };
    static constexpr DirectionCase bothDirections[] = {{"download", false, Direction::ToClient},
                                                       {"upload", true, Direction::ToServer}};

    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<SshServer> sshSingle;
    ScratchDir scratch;
};
std::unique_ptr<SshServer> Segments::ssh;
std::unique_ptr<SshServer> Segments::sshSingle;

struct RoundTrip
{
    Outcome up, down, plainDown;
    uint64_t upBytes = 0, downBytes = 0, plainBytes = 0;
    std::string uploaded, downloaded, plainDownloaded;
    std::optional<std::pair<uint64_t, uint64_t>> upProgress, downProgress;
};

// Uploads data, downloads it back (tracked and plain) on one pooled connection.
RoundTrip roundTrip(const Conn &conn, const ScratchDir &scratch, const std::string &name, const std::string &data)
{
    RoundTrip r;
    const std::string local = localDir() + "/" + name;
    writeFile(local, data);
    const std::string remote = scratch / (name + ".up");
    rc_connection c = conn.c();
    r.up = take(rc_upload_file_tracked(&c, local.c_str(), remote.c_str(), 0, ("up-" + name).c_str(), &r.upBytes));
    uint64_t done = 0, total = 0;
    if (rc_get_transfer_progress(("up-" + name).c_str(), &done, &total)) r.upProgress = {done, total};
    r.uploaded = readFile(remote);
    const std::string back = localDir() + "/" + name + ".back";
    r.down =
        take(rc_download_file_tracked(&c, remote.c_str(), back.c_str(), 0, ("down-" + name).c_str(), &r.downBytes));
    if (rc_get_transfer_progress(("down-" + name).c_str(), &done, &total)) r.downProgress = {done, total};
    r.downloaded = readFile(back);
    const std::string plain = localDir() + "/" + name + ".plain";
    r.plainDown = take(rc_download_file(&c, remote.c_str(), plain.c_str(), &r.plainBytes));
    r.plainDownloaded = readFile(plain);
    return r;
}

void expectIntact(const RoundTrip &r, const std::string &data)
{
    ASSERT_TRUE(r.up.ok) << r.up.code << ": " << r.up.message;
    ASSERT_TRUE(r.down.ok) << r.down.code << ": " << r.down.message;
    ASSERT_TRUE(r.plainDown.ok) << r.plainDown.code << ": " << r.plainDown.message;
    EXPECT_EQ(r.upBytes, data.size());
    EXPECT_EQ(r.downBytes, data.size());
    EXPECT_EQ(r.plainBytes, data.size());
    EXPECT_EQ(sha256(r.uploaded), sha256(data));
    EXPECT_EQ(sha256(r.downloaded), sha256(data));
    EXPECT_EQ(sha256(r.plainDownloaded), sha256(data));
    const std::pair<uint64_t, uint64_t> complete{data.size(), data.size()};
    EXPECT_EQ(r.upProgress, complete);
    EXPECT_EQ(r.downProgress, complete);
}

TEST_F(Segments, FilesSplitAcrossChannelsArriveIntact)
{
    trust(*ssh);
    struct Case
    {
        const char *name;
        size_t size;
        const char *split; // RELAYCORE_TEST_SEGMENTS
        bool segmented;
    };
    const Case cases[] = {
        {"empty", 0, "4,0", false},
        {"one-byte", 1, "4,0", true},
        // Not a multiple of the request size, so the last segment is short.
        {"large", 5 * 1024 * 1024 + 12345, "4,1048576", true},
        {"below-threshold", 512 * 1024, "4,1048576", false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        ::setenv("RELAYCORE_TEST_SEGMENTS", tc.split, 1);
        const size_t before = sftpChannels(*ssh);
        const std::string data = randomBytes(tc.size, uint32_t(tc.size) + 7);
        expectIntact(roundTrip(sshConn(*ssh), scratch, tc.name, data), data);
        // One pooled connection: its first channel, plus the extra lanes when split.
        EXPECT_EQ(sftpChannels(*ssh) - before, tc.segmented ? kLanes : 1u);
    }
}

TEST_F(Segments, AServerAllowingOneChannelGetsWholeTransfers)
{
    trust(*sshSingle);
    const std::string data = randomBytes(3 * 1024 * 1024 + 5, 21);
    const size_t before = sftpChannels(*sshSingle);
    expectIntact(roundTrip(sshConn(*sshSingle), scratch, "single", data), data);
    EXPECT_EQ(sftpChannels(*sshSingle) - before, 1u);
    // The pooled connection stays usable after the refused channel.
    std::vector<Entry> entries;
    Outcome o = list(sshConn(*sshSingle), scratch.path(), entries);
    EXPECT_TRUE(o.ok) << o.message;
}

// The connection freezes while segments are in flight: the call fails, the
// destination holds only an unbroken start of the source (never a file with
// a hole that looks further along), and a resume from its size completes it.
TEST_F(Segments, AFailedSegmentedTransferResumesFromItsUnbrokenStart)
{
    rc_set_connection_timeout(2);
    const std::string data = randomBytes(6 * 1024 * 1024 + 999, 33);
    const std::string source = scratch.writeFile("source", data);
    const std::string local = localDir() + "/resume-source";
    writeFile(local, data);
    for (const auto &tc : bothDirections) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        StallRelay relay(ssh->port(), false);
        const Conn conn = throughRelay(relay);
        ASSERT_FALSE(conn.host.empty()) << "no listing through the relay";
        relay.freezeAfter(Stream::Control, tc.direction, 3 * 1024 * 1024);

        rc_connection c = conn.c();
        const std::string target = tc.upload ? scratch / "resumed-up" : localDir() + "/resumed-down";
        uint64_t bytes = 0;
        Outcome first =
            tc.upload ? take(rc_upload_file_tracked(&c, local.c_str(), target.c_str(), 0, "seg-first", &bytes))
                      : take(rc_download_file_tracked(&c, source.c_str(), target.c_str(), 0, "seg-first", &bytes));
        EXPECT_TRUE(relay.fired());
        ASSERT_FALSE(first.ok);
        EXPECT_EQ(first.code, "TIMEOUT") << first.message;

        const std::string partial = readFile(target);
        ASSERT_LT(partial.size(), data.size());
        EXPECT_EQ(partial, data.substr(0, partial.size())) << "the kept part has a gap";

        Outcome second =
            tc.upload
                ? take(rc_upload_file_tracked(&c, local.c_str(), target.c_str(), partial.size(), "seg-second", &bytes))
                : take(rc_download_file_tracked(&c, source.c_str(), target.c_str(), partial.size(), "seg-second",
                                                &bytes));
        ASSERT_TRUE(second.ok) << second.code << ": " << second.message;
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(target)), sha256(data));
    }
}

// The connection drops while segments are in flight: the call goes on over
// a new connection with only what was left, and the result is whole.
TEST_F(Segments, ACutConnectionIsReplacedAndTheTransferCompletes)
{
    const std::string data = randomBytes(6 * 1024 * 1024 + 4321, 44);
    const std::string source = scratch.writeFile("cut-source", data);
    const std::string local = localDir() + "/cut-source";
    writeFile(local, data);
    for (const auto &tc : bothDirections) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        StallRelay relay(ssh->port(), false);
        const Conn conn = throughRelay(relay);
        ASSERT_FALSE(conn.host.empty()) << "no listing through the relay";
        relay.cutAfter(Stream::Control, tc.direction, 3 * 1024 * 1024);

        rc_connection c = conn.c();
        const std::string target = tc.upload ? scratch / "cut-up" : localDir() + "/cut-down";
        uint64_t bytes = 0;
        Outcome o = tc.upload
                        ? take(rc_upload_file_tracked(&c, local.c_str(), target.c_str(), 0, "seg-cut", &bytes))
                        : take(rc_download_file_tracked(&c, source.c_str(), target.c_str(), 0, "seg-cut", &bytes));
        EXPECT_TRUE(relay.fired());
        ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(target)), sha256(data));
        EXPECT_EQ(relay.connectionsAccepted(Stream::Control), 2u);
        uint64_t done = 0, total = 0;
        ASSERT_TRUE(rc_get_transfer_progress("seg-cut", &done, &total));
        EXPECT_EQ(done, data.size());
        EXPECT_EQ(total, data.size());
    }
}

} // namespace
