// The start-up step that hands the accepted identities to the engine.
#include "base/store/box.h"
#include "core/trust/trustedhostsservice.h"
#include "shell/knownhostshandover.h"
#include "trusttestfixture.h"

namespace {
// Runs the hand-over twice against the fake engine, once normally and once with a forced failure,
// then checks the engine's identities and the captured log lines. A Qt message handler is a plain
// function without state, so the lines are collected in this file-level list.
QStringList debugLines;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) { debugLines << message; }
} // namespace

TEST_F(TrustTest, StartUpHandsTheKnownHostsToTheEngineAndSurvivesAFailure)
{
    testing_support::await(
        trustedHosts().trust("SHA256:k", "sftp.example", TrustKind::hostKey, std::nullopt, 22));
    // trust() has already told the engine, so without this the fingerprint check below would pass
    // even if the hand-over did nothing.
    testing_support::await(engine->clearTrustedHosts()); // a fresh engine at start

    debugLines.clear();
    // The handler is process-wide and is put back before the checks start.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    testing_support::await(handOverKnownHosts(trustedHosts()));
    engine->failNext("loadTrustedHosts", ApiError::notInitialized());
    testing_support::await(handOverKnownHosts(trustedHosts())); // never throws
    qInstallMessageHandler(previous);

    EXPECT_EQ(engine->trustedFingerprint("ssh", "sftp.example", 22), QString("SHA256:k"));
    EXPECT_TRUE(debugLines.contains("[Trust] Known hosts handed to the engine: 1"));
    EXPECT_TRUE(debugLines.contains(
        "[Trust] Could not load the known hosts: The transfer engine is not initialised (NOT_INITIALIZED)"));
}
