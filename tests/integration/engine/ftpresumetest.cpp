// Resumed uploads against a real proftpd, over FTP and explicit FTPS, with its
// default (APPE refused: "451 Append/Restart not permitted") and with
// AllowStoreRestart on. A refused resume starts again from byte 0 on the same
// call and says so; the session stays usable afterwards.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

struct Case
{
    const char *name;
    FtpServer::Mode mode;
    bool allowRestart;
};

class FtpResume : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ProftpdServer>(GetParam().mode, GetParam().allowRestart);
        if (server->tls())
            rc_error_free(rc_trust_host(server->host().c_str(), server->port(), RC_KIND_CERTIFICATE,
                                        server->certificateFingerprint().c_str()));
        const auto &acc = testAccount();
        conn.port = server->port();
        conn.protocol = server->tls() ? "ftps" : "ftp";
        conn.user = acc.user;
        conn.password = acc.password;
    }
    void TearDown() override { rc_shutdown(); }

    std::unique_ptr<ProftpdServer> server;
    Conn conn;
    ScratchDir scratch;
};

TEST_P(FtpResume, ResumedUploadAppendsOrStartsAgainFromZero)
{
    const std::string content = randomBytes(300 * 1024 + 17, 7);
    const std::string local = localDir() + "/resume-" + GetParam().name;
    writeFile(local, content);
    const uint64_t half = 100 * 1024;
    // What an interrupted upload left behind.
    const std::string remote = scratch.writeFile("target.bin", content.substr(0, half));

    rc_connection c = conn.c();
    uint64_t bytes = 0;
    int restarted = -1;
    Outcome o = take(rc_upload_file_tracked_ex(&c, local.c_str(), remote.c_str(), half, "resume", &bytes, &restarted));
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(bytes, content.size());
    EXPECT_EQ(sha256(readFile(remote)), sha256(content));
    const std::string log = server->log();
    if (GetParam().allowRestart) {
        EXPECT_EQ(restarted, 0);
        EXPECT_EQ(countLines(log, "STOR "), 0u) << log;
    } else {
        EXPECT_EQ(restarted, 1);
        EXPECT_EQ(countLines(log, "STOR "), 1u) << log;
    }
    EXPECT_EQ(countLines(log, "APPE "), 1u) << log;

    // The same session goes on: a listing and a download agree with the file.
    std::vector<Entry> entries;
    o = list(conn, scratch.path(), entries);
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    const Entry *e = find(entries, "target.bin");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size, content.size());
    const std::string back = localDir() + "/back-" + GetParam().name;
    o = take(rc_download_file(&c, remote.c_str(), back.c_str(), &bytes));
    ASSERT_TRUE(o.ok) << o.code << ": " << o.message;
    EXPECT_EQ(sha256(readFile(back)), sha256(content));
}

TEST_P(FtpResume, RefusedResumeAndRestartAreReportedAsARefusal)
{
    // A file the server may not write: APPE and the restart's STOR are both
    // refused, and the error says so (over FTPS too: not a passive-mode fault).
    const std::string local = localDir() + "/readonly-" + GetParam().name;
    writeFile(local, std::string(4096, 'x'));
    const std::string remote = scratch.writeFile("readonly.bin", std::string(1024, 'x'));
    ASSERT_EQ(::chmod(remote.c_str(), 0444), 0);

    rc_connection c = conn.c();
    uint64_t bytes = 0;
    int restarted = -1;
    Outcome o = take(rc_upload_file_tracked_ex(&c, local.c_str(), remote.c_str(), 1024, "ro", &bytes, &restarted));
    ASSERT_FALSE(o.ok);
    EXPECT_EQ(o.code, RC_ERR_PERMISSION_DENIED) << o.message;
    EXPECT_NE(o.message.find("refused"), std::string::npos) << o.message;
    EXPECT_EQ(o.message.find("PASV"), std::string::npos) << o.message;
    EXPECT_EQ(readFile(remote), std::string(1024, 'x'));

    std::vector<Entry> entries;
    o = list(conn, scratch.path(), entries);
    EXPECT_TRUE(o.ok) << o.code << ": " << o.message;
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpResume,
                         ::testing::Values(Case{"FtpRefuses", FtpServer::Mode::Plain, false},
                                           Case{"FtpAllows", FtpServer::Mode::Plain, true},
                                           Case{"FtpsRefuses", FtpServer::Mode::Tls, false},
                                           Case{"FtpsAllows", FtpServer::Mode::Tls, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
