// Reaching an SSH server through a bastion (a second real sshd): both host
// keys are checked before any credential reaches either, files move through
// the hop, and nothing of it outlives the session.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <memory>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// Counts "." and ".." too, and for /proc/self/fd also the descriptor opened for the reading. These
// extras are the same each time, so only the difference between two counts means anything.
size_t entriesIn(const std::string &folder)
{
    size_t n = 0;
    if (DIR *d = ::opendir(folder.c_str())) {
        while (::readdir(d)) ++n;
        ::closedir(d);
    }
    return n;
}

// Threads and open files of this process.
struct Footprint
{
    // The counts are taken when the object is constructed, so declaring a Footprint is the
    // measurement and its place in the test matters.
    size_t threads = entriesIn("/proc/self/task");
    size_t fds = entriesIn("/proc/self/fd");
};

// The two servers are shared by the suite, while pool, trusted hosts and environment are reset
// around each test. Server logs therefore keep growing, and tests compare counts instead of
// expecting absolute numbers.
class ProxyJump : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        bastion = std::make_unique<SshServer>();
        target = std::make_unique<SshServer>();
    }
    static void TearDownTestSuite()
    {
        // Pooled sessions are closed while the servers still run.
        rc_shutdown();
        target.reset();
        bastion.reset();
    }
    void SetUp() override
    {
        // Both resets are needed: a trusted key would hide the unknown host case, and a pooled
        // session is already past the key check and the login.
        rc_shutdown();
        rc_error_free(rc_clear_trusted_hosts());
    }
    void TearDown() override
    {
        rc_shutdown();
        rc_error_free(rc_clear_trusted_hosts());
        ::unsetenv("RELAYCORE_TEST_SEGMENTS");
        ::unsetenv("SSH_AUTH_SOCK");
    }
    static std::unique_ptr<SshServer> bastion, target;
};
std::unique_ptr<SshServer> ProxyJump::bastion, ProxyJump::target;

TEST_F(ProxyJump, EachHostKeyIsCheckedBeforeThatHostGetsAPassword)
{
    const Conn conn = jumpConn(*target, *bastion);
    std::vector<Entry> entries;
    // The servers serve the whole suite: count from here.
    const size_t bastionAttempts = authAttempts(bastion->log());
    const size_t bastionLogins = countLines(bastion->log(), "Accepted password");
    // Not const, unlike the bastion's count, because it is taken again after the first successful
    // login at the target.
    size_t targetAttempts = authAttempts(target->log());

    TestResult unknownBastion = testConnection(conn);
    EXPECT_FALSE(unknownBastion.success);
    EXPECT_EQ(unknownBastion.trustCode, "HOST_KEY_UNKNOWN");
    EXPECT_EQ(member(unknownBastion.details, "bastion"), "true");
    EXPECT_EQ(member(unknownBastion.details, "host"), "127.0.0.1");
    EXPECT_EQ(member(unknownBastion.details, "port"), std::to_string(bastion->port()));
    EXPECT_EQ(member(unknownBastion.details, "fingerprint"), bastion->hostKeyFingerprint());
    Outcome listed = list(conn, "/", entries);
    EXPECT_EQ(listed.code, "HOST_KEY_UNKNOWN");
    EXPECT_EQ(member(listed.details, "bastion"), "true");
    // From here on the pool and its reaper exist: what remains after the
    // last call is only what a hop left behind.
    const Footprint before;

    const std::string other = "SHA256:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";
    // Stores a fingerprint that is not the bastion's, which turns the unknown host into a changed
    // one.
    rc_error_free(rc_trust_host("127.0.0.1", bastion->port(), RC_KIND_HOST_KEY, other.c_str()));
    TestResult changedBastion = testConnection(conn);
    EXPECT_EQ(changedBastion.trustCode, "HOST_KEY_MISMATCH");
    EXPECT_EQ(member(changedBastion.details, "bastion"), "true");
    EXPECT_EQ(member(changedBastion.details, "expected"), other);
    // Covers all three attempts so far: the test and the listing with an unknown key, and the test
    // with a changed one.
    EXPECT_EQ(authAttempts(bastion->log()), bastionAttempts) << "no credential reached the unverified bastion";
    EXPECT_EQ(authAttempts(target->log()), targetAttempts);

    // Only the bastion becomes trusted, so the next failure must come from the target's key.
    trust(*bastion);
    TestResult unknownTarget = testConnection(conn);
    EXPECT_FALSE(unknownTarget.success);
    EXPECT_EQ(unknownTarget.trustCode, "HOST_KEY_UNKNOWN");
    // Empty means the mark is absent: this key belongs to the target, not to the bastion.
    EXPECT_EQ(member(unknownTarget.details, "bastion"), "");
    EXPECT_EQ(member(unknownTarget.details, "port"), std::to_string(target->port()));
    EXPECT_EQ(member(unknownTarget.details, "fingerprint"), target->hostKeyFingerprint());
    EXPECT_EQ(authAttempts(target->log()), targetAttempts) << "no credential reached the unverified target";
    // The target's key can only be seen through the hop, so the bastion must have accepted a login
    // by now.
    EXPECT_GT(countLines(bastion->log(), "Accepted password"), bastionLogins);

    trust(*target);
    TestResult ok = testConnection(conn);
    EXPECT_TRUE(ok.success) << ok.message;
    EXPECT_TRUE(ok.latencyMs.has_value());
    EXPECT_NE(ok.message.find("through the bastion ssh://127.0.0.1:" + std::to_string(bastion->port())),
              std::string::npos)
        << ok.message;

    // A wrong bastion password stops there; the target never hears of it.
    targetAttempts = authAttempts(target->log());
    Conn wrongBastion = conn;
    // Copying a Conn shares its jump pointer. Without a new object the wrong password would also
    // end up in conn, which is used again below.
    wrongBastion.jump = std::make_shared<Conn>(*conn.jump);
    wrongBastion.jump->password = "not-" + conn.jump->password;
    Outcome refused = list(wrongBastion, "/", entries);
    EXPECT_EQ(refused.code, "AUTH_FAILED");
    EXPECT_NE(refused.message.find("on the bastion ssh://127.0.0.1:" + std::to_string(bastion->port())),
              std::string::npos)
        << refused.message;
    // The message names the bastion but must not repeat the password that was tried.
    EXPECT_EQ(refused.message.find(wrongBastion.jump->password), std::string::npos);
    EXPECT_EQ(authAttempts(target->log()), targetAttempts);

    // A target the bastion cannot reach.
    Conn unreachable = conn;
    // The bastion's login is correct again, so the failure comes from the second leg of the way.
    unreachable.port = freePort();
    Outcome nowhere = list(unreachable, "/", entries);
    EXPECT_EQ(nowhere.code, "CONNECTION_FAILED");
    EXPECT_NE(nowhere.message.find("could not reach 127.0.0.1:" + std::to_string(unreachable.port)), std::string::npos)
        << nowhere.message;

    rc_shutdown();
    // Measured after the shutdown, so pooled sessions do not count, and compared with a state in
    // which the pool had already been started.
    const Footprint after;
    EXPECT_EQ(after.threads, before.threads) << "failed hops end their threads";
    EXPECT_EQ(after.fds, before.fds) << "failed hops close their sockets";
}

TEST_F(ProxyJump, FilesMoveThroughTheBastionAndNothingOutlivesTheSession)
{
    trust(*bastion);
    trust(*target);
    const Conn conn = jumpConn(*target, *bastion);
    const Conn direct = sshConn(*target);
    ScratchDir dir;
    dir.writeFile("hello.txt", "hello");
    std::vector<Entry> entries;
    // A direct call first, so that whatever the engine starts once and keeps is already part of
    // the measurement below. The shutdown then closes this session.
    ASSERT_TRUE(list(direct, dir.path(), entries).ok);
    rc_shutdown();
    const Footprint before;

    ASSERT_TRUE(list(conn, dir.path(), entries).ok);
    ASSERT_NE(find(entries, "hello.txt"), nullptr);

    // Split across several SFTP channels, all riding the one hop.
    ::setenv("RELAYCORE_TEST_SEGMENTS", "4,1048576", 1);
    // 3145745 bytes, 17 more than three times 1048576, so the file cannot be cut into equal pieces
    // of that size.
    const std::string data = randomBytes(3 * 1024 * 1024 + 17, 7);
    const std::string local = localDir() + "/jump-up.bin";
    const std::string back = localDir() + "/jump-down.bin";
    writeFile(local, data);
    // Taken after the listing, whose session has already opened its own channel, so only channels
    // added by the transfers are counted.
    const size_t channelsBefore = countLines(target->log(), "subsystem 'sftp'");
    rc_connection c = conn.c();
    uint64_t bytes = 0;
    ASSERT_TRUE(take(rc_upload_file(&c, local.c_str(), (dir / "up.bin").c_str(), &bytes)).ok);
    ASSERT_TRUE(take(rc_download_file(&c, (dir / "up.bin").c_str(), back.c_str(), &bytes)).ok);
    EXPECT_EQ(sha256(readFile(dir / "up.bin")), sha256(data));
    EXPECT_EQ(sha256(readFile(back)), sha256(data));
    EXPECT_GE(countLines(target->log(), "subsystem 'sftp'"), channelsBefore + 3) << "three extra channels, one hop";

    // Pooled sessions never cross between the ways in: a direct call logs in
    // to the target directly, a bastion call after it goes through the bastion.
    const auto logins = [](const SshServer &s) { return countLines(s.log(), "Accepted "); };
    size_t atBastion = logins(*bastion), atTarget = logins(*target);
    // A session through the bastion is idle in the pool at this point. The new login at the target
    // shows that it was not used for the direct call.
    ASSERT_TRUE(list(direct, dir.path(), entries).ok);
    EXPECT_EQ(logins(*bastion), atBastion);
    EXPECT_EQ(logins(*target), atTarget + 1);
    // Now the other way round: the pool is emptied and a direct session put in first, which the
    // call through the bastion must not pick up.
    rc_shutdown();
    ASSERT_TRUE(list(direct, dir.path(), entries).ok);
    atBastion = logins(*bastion);
    ASSERT_TRUE(list(conn, dir.path(), entries).ok);
    EXPECT_EQ(logins(*bastion), atBastion + 1);

    // The bastion by the agent's key, the target by a key file.
    SshAgent agent;
    // The agent holds the Ed25519 key while the target is given the ECDSA key file, so each host
    // is reached with a different key.
    agent.add(keyPath(KeyKind::Ed25519));
    ::setenv("SSH_AUTH_SOCK", agent.socketPath().c_str(), 1);
    Conn byKeys = conn;
    // Without a password here and on the jump below, a failed key login cannot be hidden by
    // falling back to it.
    byKeys.password.clear();
    byKeys.keyPath = keyPath(KeyKind::Ecdsa);
    byKeys.jump = std::make_shared<Conn>(*conn.jump);
    byKeys.jump->password.clear();
    byKeys.jump->useAgent = true;
    const size_t bastionKeys = countLines(bastion->log(), "Accepted publickey");
    Outcome viaKeys = list(byKeys, dir.path(), entries);
    EXPECT_TRUE(viaKeys.ok) << viaKeys.message;
    // One more key login at the bastion shows that the agent's key was used there.
    EXPECT_EQ(countLines(bastion->log(), "Accepted publickey"), bastionKeys + 1);

    rc_shutdown();
    const Footprint after;
    EXPECT_EQ(after.threads, before.threads) << "every hop's thread ended";
    EXPECT_EQ(after.fds, before.fds) << "every hop's sockets closed";
}

TEST_F(ProxyJump, FtpIgnoresTheBastionAndTheAgent)
{
    FtpServer ftp;
    Conn conn = ftpConn(ftp);
    conn.useAgent = true;
    // The bastion is not trusted in this test, so an attempt to go through it would fail on its
    // host key instead of passing unnoticed.
    conn.jump = std::make_shared<Conn>(sshConn(*bastion));
    ::setenv("SSH_AUTH_SOCK", (localDir() + "/no-agent-here.sock").c_str(), 1);
    const size_t bastionAttempts = authAttempts(bastion->log());
    std::vector<Entry> entries;
    Outcome o = list(conn, testAccount().home, entries);
    EXPECT_TRUE(o.ok) << o.message;
    // The listing alone could succeed after a needless detour; the unchanged count shows that no
    // login was tried at the bastion.
    EXPECT_EQ(authAttempts(bastion->log()), bastionAttempts);
}

} // namespace
