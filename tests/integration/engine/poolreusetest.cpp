// Reuse of pooled sessions whose connection went away: a dead idle session
// is noticed before use and replaced; a call that breaks on a reused session
// is repeated on a new one only when repeating cannot change the server
// (a listing), never for rename or delete. A relay in this process stands
// between the engine and the real sshd/vsftpd and cuts connections on cue.
#include "enginetestsupport.h"
#include "stallrelay.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

using namespace enginetest;
using namespace varnex::testpeers;
using Stream = StallRelay::Stream;

namespace {

enum class Peer { Sftp, Ftp, Ftps };

const char *peerName(Peer p) { return p == Peer::Sftp ? "sftp" : p == Peer::Ftp ? "ftp" : "ftps"; }

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

class PoolReuse : public ::testing::Test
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
    void SetUp() override { rc_shutdown(); }
    void TearDown() override { rc_shutdown(); }

    // A relay in front of the peer and parameters that go through it. FTPS
    // control traffic cannot be read, so its data connections go direct.
    static std::unique_ptr<StallRelay> relayFor(Peer peer, Conn &conn)
    {
        std::unique_ptr<StallRelay> relay;
        switch (peer) {
        case Peer::Sftp:
            relay = std::make_unique<StallRelay>(ssh->port(), false);
            conn = sshConn(*ssh);
            rc_error_free(
                rc_trust_host("127.0.0.1", relay->port(), RC_KIND_HOST_KEY, ssh->hostKeyFingerprint().c_str()));
            break;
        case Peer::Ftp:
            relay = std::make_unique<StallRelay>(ftp->port(), true);
            conn = ftpConn(*ftp);
            break;
        case Peer::Ftps:
            relay = std::make_unique<StallRelay>(ftps->port(), false);
            conn = ftpConn(*ftps);
            rc_error_free(
                rc_trust_host("127.0.0.1", relay->port(), RC_KIND_CERTIFICATE, ftps->certificateFingerprint().c_str()));
            break;
        }
        conn.port = relay->port();
        return relay;
    }

    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<FtpServer> ftp;
    static std::unique_ptr<FtpServer> ftps;
    ScratchDir scratch;
};
std::unique_ptr<SshServer> PoolReuse::ssh;
std::unique_ptr<FtpServer> PoolReuse::ftp;
std::unique_ptr<FtpServer> PoolReuse::ftps;

TEST_F(PoolReuse, AnIdleSessionWhoseServerWentAwayIsReplacedBeforeUse)
{
    struct Case
    {
        Peer peer;
        const char *farewell;
    };
    // An FTP server ending an idle session says so before closing; the
    // reply waiting on the socket must not pass for a live connection.
    for (const Case &tc :
         {Case{Peer::Sftp, ""}, Case{Peer::Ftp, ""}, Case{Peer::Ftp, "421 Timeout.\r\n"}, Case{Peer::Ftps, ""}}) {
        const Peer peer = tc.peer;
        SCOPED_TRACE(std::string(peerName(peer)) + (*tc.farewell ? ", farewell first" : ""));
        rc_shutdown();
        Conn conn;
        auto relay = relayFor(peer, conn);
        const std::string doomed =
            scratch.writeFile(std::string("doomed-") + peerName(peer) + (*tc.farewell ? "-421" : ""), "1");
        std::vector<Entry> entries;
        ASSERT_TRUE(list(conn, scratch.path(), entries).ok);
        ASSERT_EQ(relay->connectionsAccepted(Stream::Control), 1u);
        // The server side of the pooled session is gone (as after a restart).
        relay->dropAll(tc.farewell);
        // Even a call that is never repeated works: the dead session is
        // noticed before it is used.
        rc_connection c = conn.c();
        Outcome removed = take(rc_delete_file(&c, doomed.c_str()));
        EXPECT_TRUE(removed.ok) << removed.code << ": " << removed.message;
        EXPECT_FALSE(exists(doomed));
        EXPECT_EQ(relay->connectionsAccepted(Stream::Control), 2u) << "one fresh connection";
        Outcome again = list(conn, scratch.path(), entries);
        EXPECT_TRUE(again.ok) << again.code << ": " << again.message;
    }
}

// The connection breaks right after the request reached the server: the
// server may have done it, so the engine reports the failure and does not
// send the request again on a new connection.
TEST_F(PoolReuse, ARenameOrDeleteThatBrokeIsReportedNotRepeated)
{
    struct Case
    {
        const char *name;
        Peer peer;
        bool rename;
        const char *verb; // FTP command after which the connection is cut
    };
    const std::vector<Case> cases = {
        {"sftp rename", Peer::Sftp, true, nullptr},
        {"sftp delete", Peer::Sftp, false, nullptr},
        {"ftp rename", Peer::Ftp, true, "RNTO"},
        {"ftp delete", Peer::Ftp, false, "DELE"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        rc_shutdown();
        Conn conn;
        auto relay = relayFor(tc.peer, conn);
        const std::string from = scratch.writeFile(std::string("from-") + tc.name, "content");
        const std::string to = scratch / (std::string("to-") + tc.name);
        std::vector<Entry> entries;
        ASSERT_TRUE(list(conn, scratch.path(), entries).ok);

        if (tc.verb)
            relay->closeAfterCommand(tc.verb);
        else
            relay->closeAfterNextClientChunk();
        rc_connection c = conn.c();
        Outcome o =
            tc.rename ? take(rc_rename_item(&c, from.c_str(), to.c_str())) : take(rc_delete_file(&c, from.c_str()));
        EXPECT_TRUE(relay->fired());
        EXPECT_EQ(o.code, "CONNECTION_FAILED") << o.message;
        EXPECT_EQ(relay->connectionsAccepted(Stream::Control), 1u) << "the request was sent again";
        if (tc.verb) {
            EXPECT_EQ(relay->commandCount(tc.verb), 1u);
        }
        // Whether or not the server got to it, it happened at most once.
        if (tc.rename) {
            EXPECT_NE(exists(from), exists(to));
        }
        // The pool recovers on the next call.
        Outcome after = list(conn, scratch.path(), entries);
        EXPECT_TRUE(after.ok) << after.message;
    }
}

TEST_F(PoolReuse, AListingThatBrokeOnAReusedSessionIsRepeatedOnce)
{
    for (Peer peer : {Peer::Sftp, Peer::Ftp}) {
        SCOPED_TRACE(peerName(peer));
        rc_shutdown();
        Conn conn;
        auto relay = relayFor(peer, conn);
        scratch.writeFile("listed", "x");
        std::vector<Entry> entries;
        ASSERT_TRUE(list(conn, scratch.path(), entries).ok);
        if (peer == Peer::Ftp)
            relay->closeAfterCommand("EPSV");
        else
            relay->closeAfterNextClientChunk();
        Outcome o = list(conn, scratch.path(), entries);
        EXPECT_TRUE(relay->fired());
        EXPECT_TRUE(o.ok) << o.code << ": " << o.message;
        EXPECT_NE(find(entries, "listed"), nullptr);
        EXPECT_EQ(relay->connectionsAccepted(Stream::Control), 2u);
    }
}

} // namespace
