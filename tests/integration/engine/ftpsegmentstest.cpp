// FTP and FTPS downloads split into ranges over several sessions, against a
// real vsftpd. RELAYCORE_TEST_SEGMENTS fixes the split so that small files
// segment on loopback. vsftpd logs every command: the RETR lines for a file
// show how many ranges it came in.
#include "enginetestsupport.h"
#include "stallrelay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

using namespace enginetest;
using namespace varnex::testpeers;
using Stream = StallRelay::Stream;
using Direction = StallRelay::Direction;

namespace {

constexpr size_t kSegments = 4;
// Less than one range of the 6 MiB files below, counted over all data
// connections: the connection it hits is still inside its range (the server
// sends on past a range's end until the client closes it).
constexpr uint64_t kWithinFirstRanges = 1024 * 1024;
using Progress = std::optional<std::pair<uint64_t, uint64_t>>;

Progress progressOf(const std::string &id)
{
    uint64_t done = 0, total = 0;
    if (!rc_get_transfer_progress(id.c_str(), &done, &total)) return std::nullopt;
    return std::make_pair(done, total);
}

size_t retrievals(const FtpServer &server, const std::string &name)
{
    return countLines(server.log(), "\"RETR " + name + "\"");
}

class FtpSegments : public ::testing::TestWithParam<FtpServer::Mode>
{
protected:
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

    // The suite's server for this mode, trusted.
    FtpServer &server()
    {
        auto &slot = GetParam() == FtpServer::Mode::Tls ? ftps : ftp;
        if (!slot) {
            slot = std::make_unique<FtpServer>(GetParam());
            trust(*slot);
        }
        return *slot;
    }
    static void TearDownTestSuite()
    {
        rc_shutdown();
        ftp.reset();
        ftps.reset();
    }

    static inline std::unique_ptr<FtpServer> ftp;
    static inline std::unique_ptr<FtpServer> ftps;
    ScratchDir scratch;
};

std::string modeName(const ::testing::TestParamInfo<FtpServer::Mode> &info)
{
    return info.param == FtpServer::Mode::Tls ? "Ftps" : "Ftp";
}

TEST_P(FtpSegments, FilesSplitOverSessionsArriveIntact)
{
    FtpServer &srv = server();
    struct Case
    {
        const char *name;
        size_t size;
        const char *split; // RELAYCORE_TEST_SEGMENTS
        bool segmented;
    };
    const Case cases[] = {
        {"empty", 0, "4,0", false},
        {"one-byte", 1, "4,0", false},
        // Not a multiple of the segment count, so the last range is longer.
        {"large", 5 * 1024 * 1024 + 12347, "4,1048576", true},
        {"below-threshold", 512 * 1024, "4,1048576", false},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        ::setenv("RELAYCORE_TEST_SEGMENTS", tc.split, 1);
        const std::string data = randomBytes(tc.size, uint32_t(tc.size) + 3);
        const std::string remote = scratch.writeFile(tc.name, data);
        const Conn conn = ftpConn(srv);
        rc_connection c = conn.c();

        const size_t before = retrievals(srv, tc.name);
        const std::string tracked = localDir() + "/tracked-" + tc.name;
        const std::string id = std::string("seg-") + tc.name;
        uint64_t bytes = 0;
        Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), tracked.c_str(), 0, id.c_str(), &bytes));
        ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(tracked)), sha256(data));
        EXPECT_EQ(progressOf(id), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
        EXPECT_EQ(retrievals(srv, tc.name) - before, tc.segmented ? kSegments : 1u);

        // The untracked call writes a temporary file and renames it.
        const std::string plain = localDir() + "/plain-" + tc.name;
        bytes = 0;
        o = take(rc_download_file(&c, remote.c_str(), plain.c_str(), &bytes));
        ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(plain)), sha256(data));
        EXPECT_EQ(retrievals(srv, tc.name) - before, tc.segmented ? 2 * kSegments : 2u);
    }
    // The session that moved the last range is pooled and still works.
    std::vector<Entry> entries;
    Outcome listed = list(ftpConn(srv), scratch.path(), entries);
    EXPECT_TRUE(listed.ok) << listed.message;
}

TEST_P(FtpSegments, ATrackedDownloadResumesFromAnOffsetInSegments)
{
    FtpServer &srv = server();
    const std::string data = randomBytes(6 * 1024 * 1024 + 101, 17);
    const std::string remote = scratch.writeFile("offset-source", data);
    const uint64_t offset = 1024 * 1024 + 7;
    const std::string local = localDir() + "/offset-target";
    writeFile(local, data.substr(0, offset));

    const Conn conn = ftpConn(srv);
    rc_connection c = conn.c();
    const size_t before = retrievals(srv, "offset-source");
    uint64_t bytes = 0;
    Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), offset, "seg-offset", &bytes));
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(bytes, data.size());
    EXPECT_EQ(sha256(readFile(local)), sha256(data));
    EXPECT_EQ(progressOf("seg-offset"), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
    EXPECT_EQ(retrievals(srv, "offset-source") - before, kSegments);
}

// vsftpd takes one session per address: the extra logins are refused and
// the file comes whole over the one session.
TEST_P(FtpSegments, AServerAllowingOneSessionGetsTheWholeFile)
{
    FtpOptions options;
    options.maxPerIp = 1;
    FtpServer single(GetParam(), options);
    trust(single);
    const std::string data = randomBytes(3 * 1024 * 1024 + 5, 29);
    const std::string remote = scratch.writeFile("single-source", data);
    const Conn conn = ftpConn(single);
    rc_connection c = conn.c();
    const std::string local = localDir() + "/single-target";
    uint64_t bytes = 0;
    Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), 0, "seg-single", &bytes));
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(bytes, data.size());
    EXPECT_EQ(sha256(readFile(local)), sha256(data));
    EXPECT_EQ(progressOf("seg-single"), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
    EXPECT_EQ(retrievals(single, "single-source"), 1u);
    EXPECT_GT(countLines(single.log(), "too many"), 0u) << "no extra login was refused";
    // The one session stays pooled and usable.
    std::vector<Entry> entries;
    Outcome listed = list(conn, scratch.path(), entries);
    EXPECT_TRUE(listed.ok) << listed.message;
    rc_shutdown();
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpSegments, ::testing::Values(FtpServer::Mode::Plain, FtpServer::Mode::Tls), modeName);

// Plain FTP through a relay that rewrites passive-mode replies, so that every
// data connection passes where the test can freeze or cut it.
class FtpSegmentFailures : public FtpSegments
{
protected:
    Conn throughRelay(const StallRelay &relay)
    {
        Conn conn = ftpConn(server());
        conn.port = relay.port();
        return conn;
    }
};

// One data connection freezes: the call fails once the time-out passes, the
// local file holds only an unbroken start of the source (never a file with
// a hole that looks further along), and a resume from its size completes it.
TEST_P(FtpSegmentFailures, AStalledSegmentLeavesTheUnbrokenStartToResumeFrom)
{
    rc_set_connection_timeout(2);
    const std::string data = randomBytes(6 * 1024 * 1024 + 999, 33);
    const std::string remote = scratch.writeFile("stall-source", data);
    StallRelay relay(server().port(), true);
    const Conn conn = throughRelay(relay);
    relay.freezeAfter(Stream::Data, Direction::ToClient, kWithinFirstRanges);

    rc_connection c = conn.c();
    const std::string local = localDir() + "/stall-target";
    uint64_t bytes = 0;
    Outcome first = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), 0, "seg-stall", &bytes));
    EXPECT_TRUE(relay.fired());
    ASSERT_FALSE(first.ok);
    EXPECT_EQ(first.code, "TIMEOUT") << first.message;

    const std::string partial = readFile(local);
    ASSERT_LT(partial.size(), data.size());
    EXPECT_EQ(partial, data.substr(0, partial.size())) << "the kept part has a gap";
    EXPECT_EQ(progressOf("seg-stall"), std::make_pair(uint64_t(partial.size()), uint64_t(data.size())));

    relay.dropAll();
    Outcome second =
        take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), partial.size(), "seg-resume", &bytes));
    ASSERT_TRUE(second.ok) << second.code << ": " << second.message;
    EXPECT_EQ(bytes, data.size());
    EXPECT_EQ(sha256(readFile(local)), sha256(data));
    EXPECT_EQ(progressOf("seg-resume"), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
}

// One data connection drops: that range alone is moved again on a new
// session and the call completes.
TEST_P(FtpSegmentFailures, ACutSegmentIsMovedAgainOnANewSession)
{
    const std::string data = randomBytes(6 * 1024 * 1024 + 4321, 44);
    const std::string remote = scratch.writeFile("cut-source", data);
    StallRelay relay(server().port(), true);
    const Conn conn = throughRelay(relay);
    relay.cutAfter(Stream::Data, Direction::ToClient, kWithinFirstRanges);

    rc_connection c = conn.c();
    const std::string local = localDir() + "/cut-target";
    uint64_t bytes = 0;
    Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), 0, "seg-cut", &bytes));
    EXPECT_TRUE(relay.fired());
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(bytes, data.size());
    EXPECT_EQ(sha256(readFile(local)), sha256(data));
    EXPECT_EQ(progressOf("seg-cut"), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
    // Four sessions for the ranges, one more for the range that broke.
    EXPECT_EQ(relay.connectionsAccepted(Stream::Control), kSegments + 1);
}

// A server that refuses REST: the ranges after the first cannot start, and
// the file comes whole over one session, as if it had never been split.
TEST_P(FtpSegmentFailures, AServerRefusingRestGetsTheSingleStreamDownload)
{
    const std::string data = randomBytes(3 * 1024 * 1024 + 77, 55);
    const std::string remote = scratch.writeFile("norest-source", data);
    StallRelay relay(server().port(), true);
    const Conn conn = throughRelay(relay);
    relay.refuseCommand("REST", "502 REST not implemented.");

    rc_connection c = conn.c();
    const std::string local = localDir() + "/norest-target";
    uint64_t bytes = 0;
    Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), 0, "seg-norest", &bytes));
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(bytes, data.size());
    EXPECT_EQ(sha256(readFile(local)), sha256(data));
    EXPECT_EQ(progressOf("seg-norest"), std::make_pair(uint64_t(data.size()), uint64_t(data.size())));
    // The first range needs no REST; then the whole file once more.
    EXPECT_EQ(relay.commandCount("RETR"), 2u);
    // The session stays pooled and usable.
    std::vector<Entry> entries;
    Outcome listed = list(conn, scratch.path(), entries);
    EXPECT_TRUE(listed.ok) << listed.message;
}

// The relay reads the control connection, which FTPS encrypts.
INSTANTIATE_TEST_SUITE_P(Modes, FtpSegmentFailures, ::testing::Values(FtpServer::Mode::Plain), modeName);

} // namespace
