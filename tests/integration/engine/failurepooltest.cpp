// Unreachable and silent servers, time-outs, concurrency and the reuse of
// pooled sessions, against real peers.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// The timeout is a setting of the whole engine, not of one connection. TearDown puts 30 back even
// after a failed assertion, so later tests do not inherit the short limit.
class ShortTimeout : public ::testing::Test
{
protected:
    void SetUp() override { rc_set_connection_timeout(1); }
    void TearDown() override { rc_set_connection_timeout(30); }
};

TEST_F(ShortTimeout, RefusedBlackHoledAndSilentServersFailWithTheRightCode)
{
    // Nothing listens on this port, so connecting is refused at once. The other two peers never
    // answer and have to run into the time-out.
    const uint16_t closed = freePort();
    BlackHole hole;
    SilentServer silent;
    struct Case
    {
        const char *name;
        const char *protocol;
        uint16_t port;
        const char *code;
    };
    const std::vector<Case> cases = {
        {"sftp, refused", "sftp", closed, "CONNECTION_FAILED"}, {"ftp, refused", "ftp", closed, "CONNECTION_FAILED"},
        {"ftps, refused", "ftps", closed, "CONNECTION_FAILED"}, {"sftp, black hole", "sftp", hole.port(), "TIMEOUT"},
        {"ftp, black hole", "ftp", hole.port(), "TIMEOUT"},     {"sftp, no banner", "sftp", silent.port(), "TIMEOUT"},
        {"ftp, no greeting", "ftp", silent.port(), "TIMEOUT"},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        Conn conn;
        conn.port = tc.port;
        conn.protocol = tc.protocol;
        conn.user = "nobody";
        conn.password = "irrelevant";
        std::vector<Entry> entries;
        Outcome o = list(conn, "/", entries);
        EXPECT_EQ(o.code, tc.code) << o.message;
        // The message has to name the port, so that a user can see which server failed.
        EXPECT_NE(o.message.find(std::to_string(tc.port)), std::string::npos) << o.message;
        // The same parameters go through the connection test, which must report a plain failure:
        // no server identity was seen, so there is no trust code.
        TestResult t = testConnection(conn);
        EXPECT_FALSE(t.success);
        EXPECT_TRUE(t.trustCode.empty());
    }
}

TEST(Arguments, BadParametersAreRejectedUpFront)
{
    Conn conn;
    conn.port = 1;
    conn.user = "u";
    std::vector<Entry> entries;
    // The host still has its default here, so the unknown protocol is what gets rejected.
    conn.protocol = "gopher";
    EXPECT_EQ(list(conn, "/", entries).code, "INVALID_ARGUMENT");
    conn.protocol = "SFTP"; // any letter case
    conn.host = "";
    EXPECT_EQ(list(conn, "/", entries).code, "INVALID_ARGUMENT");
    conn.host = "bad host";
    EXPECT_EQ(list(conn, "/", entries).code, "INVALID_ARGUMENT");
    // A null connection and a null result pointer must come back as an error, not a crash.
    EXPECT_EQ(take(rc_list_directory(nullptr, "/", nullptr)).code, "INVALID_ARGUMENT");
    rc_connection c = conn.c();
    EXPECT_EQ(take(rc_create_directory(&c, "")).code, "INVALID_ARGUMENT");
    // A null transfer id counts as unknown, which is reported as 0.
    EXPECT_EQ(rc_get_transfer_progress(nullptr, nullptr, nullptr), 0);
    // Compares the value compiled in from the header with the one the linked library returns, so a
    // mismatch of the two shows up here.
    EXPECT_STREQ(relaycore_interface_fingerprint(), RELAYCORE_INTERFACE_FINGERPRINT);
}

// Both servers live for the whole suite, while rc_shutdown before each test drops the sessions
// pooled by the test before it. Without that, a test could reuse an old login and its login count
// would be too low.
class Pooling : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ssh = std::make_unique<SshServer>();
        ftp = std::make_unique<FtpServer>();
        trust(*ssh);
    }
    static void TearDownTestSuite()
    {
        // Sessions are closed before the servers they are connected to go away.
        rc_shutdown();
        ssh.reset();
        ftp.reset();
    }
    void SetUp() override { rc_shutdown(); }

    // The logs grow over the whole suite, so tests take a count before and after and compare the
    // difference.
    static size_t sshLogins() { return countLines(ssh->log(), "Accepted password"); }
    static size_t ftpLogins() { return countLines(ftp->log(), "OK LOGIN"); }

    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<FtpServer> ftp;
    ScratchDir scratch;
};
std::unique_ptr<SshServer> Pooling::ssh;
std::unique_ptr<FtpServer> Pooling::ftp;

TEST_F(Pooling, BrowsingReusesOneLoggedInSession)
{
    scratch.makeDir("a");
    for (const Conn &conn : {sshConn(*ssh), ftpConn(*ftp)}) {
        SCOPED_TRACE(conn.protocol);
        const size_t before = conn.protocol == "sftp" ? sshLogins() : ftpLogins();
        std::vector<Entry> entries;
        // Even rounds list "a" and odd rounds its parent, each followed by a failing call: 40
        // calls in all on a single login.
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(list(conn, i % 2 ? scratch.path() : scratch / "a", entries).ok);
            // A refusal by the server does not cost the session.
            EXPECT_EQ(list(conn, scratch / "missing", entries).code, "NOT_FOUND");
        }
        const size_t after = conn.protocol == "sftp" ? sshLogins() : ftpLogins();
        EXPECT_EQ(after - before, 1u);
    }
    // Other credentials get their own session.
    Conn other = sshConn(*ssh);
    // With the password gone and a key set, the login must be by public key, although host, port
    // and user are the same.
    other.password.clear();
    other.keyPath = keyPath(KeyKind::Ed25519);
    std::vector<Entry> entries;
    ASSERT_TRUE(list(other, scratch.path(), entries).ok);
    // No other test in this suite logs in with a key, so the total can be compared without a count
    // from before.
    EXPECT_EQ(countLines(ssh->log(), "Accepted publickey"), 1u);
}

TEST_F(Pooling, ADeadPooledSessionIsReplaced)
{
    const Conn conn = sshConn(*ssh);
    std::vector<Entry> entries;
    ASSERT_TRUE(list(conn, scratch.path(), entries).ok);
    // Kill the server side of the pooled session (sshd logs its process id).
    const std::string log = ssh->log();
    const std::string marker = "User child is on pid ";
    // The log may hold sessions of earlier tests, so the last match is the one just opened.
    auto at = log.rfind(marker);
    ASSERT_NE(at, std::string::npos);
    // stol stops at the first character that is not a digit, so the rest of the log does no harm.
    const pid_t child = pid_t(std::stol(log.substr(at + marker.size())));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    // Signal 0 just asks whether the process exists. Waits up to 200 times 5 ms, about a second,
    // for it to disappear before the session is used again.
    for (int i = 0; i < 200 && ::kill(child, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Outcome again = list(conn, scratch.path(), entries);
    EXPECT_TRUE(again.ok) << again.message;
    // log was read after the first login, so the difference counts the replacement alone.
    EXPECT_EQ(countLines(ssh->log(), "Accepted password") - countLines(log, "Accepted password"), 1u);
}

TEST_F(Pooling, ConcurrentCallsOnOneServerEachGetTheirOwnSession)
{
    for (const Conn &conn : {sshConn(*ssh), ftpConn(*ftp)}) {
        SCOPED_TRACE(conn.protocol);
        const size_t before = conn.protocol == "sftp" ? sshLogins() : ftpLogins();
        const int threads = 3;
        const int filesPerThread = 40;
        std::atomic<int> failures{0};
        const std::string payload = randomBytes(4096, 3);
        const std::string local = localDir() + "/small-" + conn.protocol;
        writeFile(local, payload);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop changes it while the workers run. The
            // connection has no jump, so calling c() on the shared conn writes nothing.
            workers.emplace_back([&, t] {
                rc_connection c = conn.c();
                for (int i = 0; i < filesPerThread; ++i) {
                    std::string remote = scratch / (conn.protocol + "-" + std::to_string(t) + "-" + std::to_string(i));
                    uint64_t bytes = 0;
                    rc_error *e = rc_upload_file(&c, local.c_str(), remote.c_str(), &bytes);
                    // Threads count failures in an atomic, and the main thread checks the sum
                    // after joining them.
                    if (e || bytes != payload.size()) ++failures;
                    rc_error_free(e);
                }
            });
        }
        // Big transfers and listings at the same time.
        const std::string big = randomBytes(4 * 1024 * 1024, 9);
        const std::string bigRemote = scratch.writeFile("big-" + conn.protocol, big);
        std::thread downloader([&] {
            rc_connection c = conn.c();
            for (int i = 0; i < 3; ++i) {
                std::string target = localDir() + "/big-" + conn.protocol + std::to_string(i);
                uint64_t bytes = 0;
                rc_error *e = rc_download_file(&c, bigRemote.c_str(), target.c_str(), &bytes);
                if (e || sha256(readFile(target)) != sha256(big)) ++failures;
                rc_error_free(e);
            }
        });
        for (auto &w : workers) w.join();
        downloader.join();
        EXPECT_EQ(failures.load(), 0);
        std::vector<Entry> entries;
        ASSERT_TRUE(list(conn, scratch.path(), entries).ok);
        size_t uploaded = 0;
        // Matches at position 0, so "big-ftp" does not count, nor do the "sftp-" files left by the
        // first round when the prefix is "ftp-".
        for (const auto &e : entries)
            if (e.name.rfind(conn.protocol + "-", 0) == 0 && e.size == payload.size()) ++uploaded;
        EXPECT_EQ(uploaded, size_t(threads * filesPerThread));
        // Three uploaders and one downloader allow at most four logins. The listing above is
        // included and has to reuse one of them.
        const size_t logins = (conn.protocol == "sftp" ? sshLogins() : ftpLogins()) - before;
        EXPECT_LE(logins, size_t(threads + 1)) << "one session per concurrent caller, reused after";
    }
}

} // namespace
