// Logging in with the keys of a running ssh-agent (one the test starts on its
// own socket), against the real sshd.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// Every line the engine logs, kept to prove no secret shows in them.
struct LogLines
{
    std::mutex mutex;
    std::string text;
    static void collect(rc_log_level, const char *line, void *user)
    {
        auto *self = static_cast<LogLines *>(user);
        std::lock_guard lock(self->mutex);
        self->text += line;
        self->text += '\n';
    }
};

// The last line of the private key's base64 body (the private part).
std::string keyMaterial(KeyKind kind)
{
    const std::string text = readFile(keyPath(kind));
    const auto end = text.find("\n-----END");
    return text.substr(text.rfind('\n', end - 1) + 1, end - text.rfind('\n', end - 1) - 1);
}

class Agent : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<SshServer>();
        trust(*server);
    }
    static void TearDownTestSuite()
    {
        rc_shutdown();
        server.reset();
        ::unsetenv("SSH_AUTH_SOCK");
    }
    static std::unique_ptr<SshServer> server;
};
std::unique_ptr<SshServer> Agent::server;

TEST_F(Agent, TheAgentsKeysAreOfferedBeforeThePassword)
{
    const auto &acc = testAccount();
    struct Case
    {
        const char *name;
        std::vector<KeyKind> agentKeys; // empty: no agent at SSH_AUTH_SOCK
        bool withPassword;
        const char *code;               // "" for success
        std::vector<const char *> texts; // in the failure message
        const char *serverAccepted;      // what the server's log shows for a success
    };
    const std::vector<Case> cases = {
        {"agent holds an authorized key, no password", {KeyKind::Ed25519}, false, "", {}, "Accepted publickey"},
        {"agent holds only a key the server refuses", {KeyKind::Stranger}, false, "AUTH_FAILED",
         {"ssh-agent", "no password"}, nullptr},
        {"refused agent key, then the password", {KeyKind::Stranger}, true, "", {}, "Accepted password"},
        {"no agent, correct password", {}, true, "", {}, "Accepted password"},
        {"no agent, no password", {}, false, "AUTH_FAILED", {"no ssh-agent was reachable"}, nullptr},
    };
    LogLines log;
    rc_set_log_callback(&LogLines::collect, &log);
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case logs in anew: a pooled session would hide the log-in.
        rc_shutdown();
        std::unique_ptr<SshAgent> agent;
        if (tc.agentKeys.empty()) {
            ::setenv("SSH_AUTH_SOCK", (localDir() + "/no-agent-here.sock").c_str(), 1);
        } else {
            agent = std::make_unique<SshAgent>();
            for (KeyKind key : tc.agentKeys) agent->add(keyPath(key));
            ::setenv("SSH_AUTH_SOCK", agent->socketPath().c_str(), 1);
        }
        Conn conn = sshConn(*server);
        conn.useAgent = true;
        if (!tc.withPassword) conn.password.clear();

        const size_t acceptedBefore = tc.serverAccepted ? countLines(server->log(), tc.serverAccepted) : 0;
        std::vector<Entry> entries;
        Outcome o = list(conn, acc.home, entries);
        EXPECT_EQ(o.code, tc.code) << o.message;
        for (const char *text : tc.texts) EXPECT_NE(o.message.find(text), std::string::npos) << o.message;
        if (tc.serverAccepted) {
            EXPECT_EQ(countLines(server->log(), tc.serverAccepted), acceptedBefore + 1);
        }
    }
    rc_set_log_callback(nullptr, nullptr);
    EXPECT_NE(log.text.find("No ssh-agent"), std::string::npos) << "a missing agent is logged once per log-in";
    EXPECT_EQ(log.text.find(acc.password), std::string::npos);
    for (KeyKind key : {KeyKind::Ed25519, KeyKind::Stranger}) EXPECT_EQ(log.text.find(keyMaterial(key)), std::string::npos);
}

} // namespace
