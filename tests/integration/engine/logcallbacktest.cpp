// The engine's log callback against real peers: failures reach the host's
// log, secrets never do, and unregistering is final.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// Provokes failed connections and log-ins and reads what the engine passed to its log callback.
// Each test starts with no trusted hosts and a collector registered as the callback's user
// pointer. Teardown unregisters first, so that shutdown can no longer write to a collector about
// to be destroyed. The last test swaps in a callback of its own that blocks, to see how
// unregistering behaves while a line is being delivered.
class LogCallback : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rc_error_free(rc_clear_trusted_hosts());
        rc_set_log_callback(&Collector::callback, &log);
    }
    void TearDown() override
    {
        rc_set_log_callback(nullptr, nullptr);
        rc_shutdown();
        rc_error_free(rc_clear_trusted_hosts());
    }
    Collector log;
};

// The password is an unusual text, so finding it in the log could only mean that it leaked.
Conn refusedConn(const char *protocol, uint16_t port)
{
    Conn conn;
    conn.port = port;
    conn.protocol = protocol;
    conn.user = "nobody";
    conn.password = "irrelevant-Secret-42";
    return conn;
}

TEST_F(LogCallback, RefusedConnectionsAreLoggedUntilTheCallbackIsRemoved)
{
    const uint16_t closed = freePort();
    const std::string port = std::to_string(closed);
    for (const char *protocol : {"sftp", "ftp", "ftps"}) {
        SCOPED_TRACE(protocol);
        std::vector<Entry> entries;
        EXPECT_EQ(list(refusedConn(protocol, closed), "/", entries).code, "CONNECTION_FAILED");
        auto lines = log.with({"with " + std::string(protocol) + "://127.0.0.1:" + port, "CONNECTION_FAILED"});
        ASSERT_EQ(lines.size(), 1u) << log.all();
        EXPECT_EQ(lines[0].level, RC_LOG_WARNING);
    }
    // libssh's own note about the refusal comes through as detail.
    auto libssh = log.with({"libssh:", "Connection refused"});
    ASSERT_FALSE(libssh.empty()) << log.all();
    EXPECT_EQ(libssh[0].level, RC_LOG_DEBUG);
    EXPECT_TRUE(log.with({"irrelevant-Secret-42"}).empty());

    rc_set_log_callback(nullptr, nullptr);
    // The calls below must still fail with their code, while the number of collected lines stays
    // where it was.
    const size_t before = log.snapshot().size();
    std::vector<Entry> entries;
    EXPECT_EQ(list(refusedConn("sftp", closed), "/", entries).code, "CONNECTION_FAILED");
    EXPECT_EQ(list(refusedConn("ftp", closed), "/", entries).code, "CONNECTION_FAILED");
    EXPECT_EQ(log.snapshot().size(), before);
}

TEST_F(LogCallback, FailedLoginsAreLoggedWithoutAnySecret)
{
    const auto &acc = testAccount();
    SshServer ssh;
    // SetUp cleared the trusted hosts, so the server's key has to be trusted again for the log-in
    // to get as far as the password.
    trust(ssh);
    FtpServer ftp;
    const std::string sshAt = "sftp://127.0.0.1:" + std::to_string(ssh.port());
    const std::string ftpAt = "ftp://127.0.0.1:" + std::to_string(ftp.port());

    Conn wrongSsh = sshConn(ssh);
    wrongSsh.password = "not-" + acc.password;
    EXPECT_FALSE(testConnection(wrongSsh).success);
    EXPECT_EQ(log.with({sshAt, "AUTH_FAILED", "the password was not accepted"}).size(), 1u) << log.all();

    Conn wrongFtp = ftpConn(ftp);
    wrongFtp.password = "not-" + acc.password;
    EXPECT_FALSE(testConnection(wrongFtp).success);
    EXPECT_EQ(log.with({ftpAt, "AUTH_FAILED"}).size(), 1u) << log.all();

    // A wrong pass phrase: the engine's line, and libssh's reason for it.
    const std::string key = keyPath(KeyKind::Ed25519Passphrase);
    const std::string wrongPassphrase = "wrong-" + acc.keyPassphrase;
    rc_test_result *r = nullptr;
    ASSERT_TRUE(take(rc_test_connection_with_key("127.0.0.1", ssh.port(), acc.user.c_str(), key.c_str(),
                                                 wrongPassphrase.c_str(), &r))
                    .ok);
    // A refused log-in is not an error of the call: the call returns ok and the refusal is in the
    // result.
    EXPECT_EQ(r->success, 0);
    rc_test_result_free(r);
    EXPECT_EQ(log.with({sshAt, "AUTH_FAILED", "Wrong pass phrase"}).size(), 1u) << log.all();
    EXPECT_FALSE(log.with({"libssh:", "private key"}).empty()) << log.all();

    // Good logins and work on them, with the right password and pass phrase.
    std::vector<Entry> entries;
    EXPECT_TRUE(list(sshConn(ssh), acc.home, entries).ok);
    EXPECT_TRUE(list(ftpConn(ftp), acc.home, entries).ok);
    Conn withKey = sshConn(ssh);
    // Without a password the key is the one credential left, so this log-in has to use the pass
    // phrase.
    withKey.password.clear();
    withKey.keyPath = key;
    withKey.keyPassphrase = acc.keyPassphrase;
    EXPECT_TRUE(list(withKey, acc.home, entries).ok);

    // The wrong secrets contain the right ones: one search covers both.
    const std::string lines = log.all();
    EXPECT_EQ(lines.find(acc.password), std::string::npos);
    EXPECT_EQ(lines.find(acc.keyPassphrase), std::string::npos);
    // Nor any of the key file's text.
    const std::string keyText = readFile(key);
    // Skips the key file's header line and takes the first line of its body.
    const size_t bodyStart = keyText.find('\n') + 1;
    const std::string keyLine = keyText.substr(bodyStart, keyText.find('\n', bodyStart) - bodyStart);
    // A very short piece could turn up in the log by chance, and an empty one is found in any
    // text.
    ASSERT_GT(keyLine.size(), 20u);
    EXPECT_EQ(lines.find(keyLine), std::string::npos);
    for (const auto &l : log.snapshot()) EXPECT_EQ(l.text.find('\n'), std::string::npos) << "one line per call";
}

// A host frees what `user` points at after unregistering: no call may be
// under way or come later.
TEST_F(LogCallback, UnregisteringWaitsForALineUnderWay)
{
    // The flags are guarded by the mutex. The call count is atomic because the callback raises it
    // before taking the lock.
    struct Gate
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false;
        bool release = false;
        bool left = false;
        std::atomic<int> calls{0};
    } gate;
    // Captures nothing, so that it converts to a plain function pointer; its state comes in
    // through the user pointer.
    auto blocking = [](rc_log_level, const char *, void *user) {
        auto *g = static_cast<Gate *>(user);
        g->calls++;
        std::unique_lock lock(g->mutex);
        // Just the first line blocks; later ones are counted and return.
        if (g->entered) return;
        g->entered = true;
        g->changed.notify_all();
        // Waiting gives up the mutex, which lets the test set release. The limit of 20 seconds
        // keeps a failed run from hanging here.
        g->changed.wait_for(lock, std::chrono::seconds(20), [&] { return g->release; });
        g->left = true;
    };
    rc_set_log_callback(blocking, &gate);

    const uint16_t closed = freePort();
    std::thread worker([&] {
        std::vector<Entry> entries;
        list(refusedConn("ftp", closed), "/", entries);
    });
    {
        std::unique_lock lock(gate.mutex);
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(20), [&] { return gate.entered; }));
    }
    std::atomic<bool> unregistered{false};
    bool leftWhenUnregistered = false;
    std::thread remover([&] {
        rc_set_log_callback(nullptr, nullptr);
        // The callback does not hold this mutex while it waits, so the lock cannot be what delays
        // the remover: the wait has to happen inside rc_set_log_callback.
        std::lock_guard lock(gate.mutex);
        leftWhenUnregistered = gate.left;
        unregistered = true;
    });
    // Still inside the callback: unregistering has to wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(unregistered.load());
    {
        std::lock_guard lock(gate.mutex);
        gate.release = true;
    }
    gate.changed.notify_all();
    // Joining comes before the check below because leftWhenUnregistered is a plain bool written by
    // that thread.
    remover.join();
    worker.join();
    EXPECT_TRUE(leftWhenUnregistered);

    // Both threads have ended, so the count is settled and one more failure must leave it
    // unchanged.
    const int calls = gate.calls.load();
    std::vector<Entry> entries;
    EXPECT_EQ(list(refusedConn("ftp", closed), "/", entries).code, "CONNECTION_FAILED");
    EXPECT_EQ(gate.calls.load(), calls);
}

} // namespace
