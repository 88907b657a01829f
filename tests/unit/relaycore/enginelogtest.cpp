// The engine's log lines before they reach the host: secrets masked, one
// line per call, and a callback that calls back into the log.
#include "enginelog.h"
#include "engineerror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace relaycore;

namespace {

std::vector<std::string> g_lines;

void collect(rc_log_level, const char *message, void *) { g_lines.push_back(message); }

class EngineLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_lines.clear();
        setLogCallback(collect, nullptr);
    }
    void TearDown() override { setLogCallback(nullptr, nullptr); }
};

TEST_F(EngineLog, SecretsOfALoginInProgressAreMaskedAndLinesStaySingle)
{
    const std::string password = "hunter2";
    const std::string passphrase = "open sesame";
    const std::string none;
    {
        SecretMask mask({&password, &passphrase, &none});
        logLine(LogLevel::Warning, "sent hunter2, then hunter2hunter2\nand 'open sesame'\r\n");
        EXPECT_TRUE(logEnabled());
    }
    logLine(LogLevel::Info, "after the log-in");
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "sent ***, then ****** and '***'");
    EXPECT_EQ(g_lines[1], "after the log-in");

    setLogCallback(nullptr, nullptr);
    EXPECT_FALSE(logEnabled());
    logLine(LogLevel::Error, "dropped");
    EXPECT_EQ(g_lines.size(), 2u);
}

TEST_F(EngineLog, PassedOverFailuresNameWhatFailedAndWhy)
{
    try {
        throw EngineError(code::ConnectionFailed, "Connection lost");
    } catch (...) {
        logPassedOver("Closing a remote file");
    }
    logFailure("No SSH session with sftp://h:22", EngineError(code::HostKeyUnknown, "not trusted yet"));
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "Closing a remote file failed: Connection lost");
    EXPECT_EQ(g_lines[1], "No SSH session with sftp://h:22: not trusted yet (HOST_KEY_UNKNOWN)");
}

// Inside the callback the log is closed to this thread: a nested line is
// dropped and a change of callback is ignored instead of waiting for itself.
TEST_F(EngineLog, ACallbackThatCallsTheLogDoesNotDeadlock)
{
    static int calls = 0;
    calls = 0;
    setLogCallback(
        [](rc_log_level, const char *message, void *) {
            ++calls;
            g_lines.push_back(message);
            logLine(LogLevel::Info, "nested");
            setLogCallback(nullptr, nullptr);
        },
        nullptr);
    logLine(LogLevel::Info, "outer");
    logLine(LogLevel::Info, "second");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(g_lines, (std::vector<std::string>{"outer", "second"}));
}

} // namespace
