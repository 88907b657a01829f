// runWithTrustPrompt with the fake engine's server identities and a scripted presenter.
#include "base/store/box.h"
#include "core/trust/runwithtrustprompt.h"
#include "core/trust/trustchallengeexception.h"
#include "core/trust/trustedhostsservice.h"
#include "shared/trust/trustpromptcontroller.h"
#include "trusttestfixture.h"

#include <QSignalSpy>

using Answer = ScriptedTrustPresenter::Answer;

namespace {

// Drives runWithTrustPrompt from the first failure to its outcome. The action runs, an identity
// challenge goes to the scripted presenter, and an acceptance is recorded in box and engine before
// the action runs again. A decline, a repeated challenge or an unrelated error reaches the caller
// as an exception. The fixture supplies a server with an untrusted key, a listing with one file
// and an object standing for the screen. One further test drives TrustPromptController directly,
// without the surrounding run.
class RunWithTrustPromptTest : public TrustTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already use its engine.
        TrustTest::SetUp();
        conn.host = "files.example.org";
        conn.port = 22;
        conn.protocol = "sftp";
        conn.username = "u";
        // The server presents this key but nobody has accepted it, so the first listing fails with
        // HOST_KEY_UNKNOWN.
        engine->setIdentity("files.example.org", 22, {"ssh", "SHA256:key-1", "ssh-ed25519"});
        engine->listings.insert("/", {ApiFileEntry{"a.txt", "/a.txt", false, 1, std::nullopt, std::nullopt}});
        screen = std::make_unique<QObject>();
    }
    std::function<QCoro::Task<QList<ApiFileEntry>>()> listing()
    {
        // A callable is returned, not a task: after an acceptance the action has to be started
        // afresh, and a coroutine that has finished cannot be run again.
        return [this] { return engine->listDirectory(conn, "/"); };
    }
    QCoro::Task<QList<ApiFileEntry>> run()
    {
        // The QPointer becomes null when the screen object is destroyed, which is how a closed
        // screen can be noticed.
        return runWithTrustPrompt(QPointer<QObject>(screen.get()), listing(), trustPrompt());
    }

    ConnectionParams conn;
    std::unique_ptr<QObject> screen;
};

} // namespace

TEST_F(RunWithTrustPromptTest, AcceptingRecordsTheIdentityAndRunsTheActionOnceMore)
{
    presenter->script = {Answer::accept};
    const QList<ApiFileEntry> entries = testing_support::await(run());
    EXPECT_EQ(entries.size(), 1);
    ASSERT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(presenter->shown.first().kind, TrustChallengeKind::unknownHostKey);
    EXPECT_EQ(presenter->shown.first().fingerprint, "SHA256:key-1");
    // The first call meets the challenge, the second runs after the identity has been recorded.
    EXPECT_EQ(engine->callCount("listDirectory"), 2);
    EXPECT_EQ(engine->trustedFingerprint("ssh", "files.example.org", 22), QString("SHA256:key-1"));
    // Box keys are built as kind, host and port, so the acceptance is stored as well as known to
    // the engine.
    EXPECT_TRUE(store->openBox("known_hosts")->containsKey("ssh:files.example.org:22"));

    // Next time: no prompt at all.
    testing_support::await(run());
    EXPECT_EQ(presenter->shown.size(), 1);
}

TEST_F(RunWithTrustPromptTest, DecliningChangesNothingAndPropagatesTheFirstError)
{
    presenter->script = {Answer::decline};
    try {
        testing_support::await(run());
        FAIL() << "expected the first error";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.code(), "HOST_KEY_UNKNOWN");
    }
    EXPECT_EQ(presenter->shown.size(), 1);
    // After a decline the action is not repeated, and neither the engine nor the box has gained an
    // entry.
    EXPECT_EQ(engine->callCount("listDirectory"), 1);
    EXPECT_TRUE(engine->trusted().isEmpty());
    EXPECT_TRUE(store->openBox("known_hosts")->keys().isEmpty());
}

TEST_F(RunWithTrustPromptTest, TheSameIdentityIsNeverAskedAboutTwice)
{
    presenter->script = {Answer::accept, Answer::accept};
    // The server changes its key between the two runs.
    int runs = 0;
    auto action = [this, &runs]() -> QCoro::Task<QList<ApiFileEntry>> {
        // Run 1 presents key-1, which is accepted and recorded. Run 2 presents key-2, which
        // clashes with the recorded key and gives HOST_KEY_MISMATCH.
        if (++runs == 2) engine->setIdentity("files.example.org", 22, {"ssh", "SHA256:key-2", "ssh-ed25519"});
        return engine->listDirectory(conn, "/");
    };
    try {
        testing_support::await(
            runWithTrustPrompt<QList<ApiFileEntry>>(QPointer<QObject>(screen.get()), action, trustPrompt()));
        FAIL() << "expected the second challenge";
    } catch (const ApiError &e) {
        EXPECT_EQ(e.code(), "HOST_KEY_MISMATCH");
    }
    // The second scripted acceptance stays unused: a host already asked about in this run is not
    // asked about again, even with a different key.
    EXPECT_EQ(presenter->shown.size(), 1);
    EXPECT_EQ(runs, 2);
}

TEST_F(RunWithTrustPromptTest, ErrorsThatAreNoChallengePassWithoutPrompt)
{
    struct Case
    {
        const char *what;
        ApiError error;
    };
    // Only the first case has an unrelated code. The other two carry challenge codes, but their
    // details do not yield a complete challenge, so there is nothing to show the user.
    const Case cases[] = {
        {"login refused", ApiError("AUTH_FAILED", "Permission denied")},
        {"challenge without fingerprint",
         ApiError("HOST_KEY_UNKNOWN", "unknown", QString(R"({"host":"files.example.org","port":22})"))},
        {"details not JSON", ApiError("CERT_UNTRUSTED", "untrusted", QString("garbage"))},
    };
    for (const Case &c : cases) {
        engine->failNext("listDirectory", c.error);
        engine->setIdentity("files.example.org", 22, {"ssh", "SHA256:key-1", "ssh-ed25519"});
        // With the identity trusted, the listing would succeed if the forced error did not fire.
        // No real challenge can be mistaken for the error under test.
        testing_support::await(trustedHosts().trust("SHA256:key-1", "files.example.org",
                                                                     TrustKind::hostKey, std::nullopt, 22));
        try {
            testing_support::await(run());
            // ADD_FAILURE records the failure and lets the remaining cases run, where FAIL would
            // leave the test.
            ADD_FAILURE() << c.what;
        } catch (const ApiError &e) {
            EXPECT_EQ(e.code(), c.error.code()) << c.what;
            // Code and details must both come through unchanged, so callers can still act on the
            // original error.
            EXPECT_EQ(e.details(), c.error.details()) << c.what;
        }
    }
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(RunWithTrustPromptTest, AScreenThatIsGoneGetsTheErrorWithoutPrompt)
{
    presenter->script = {Answer::accept};
    // The pointer is taken while the screen exists and the screen is destroyed afterwards, as when
    // a user closes it during a call.
    QPointer<QObject> context(screen.get());
    screen.reset();
    EXPECT_THROW(testing_support::await(runWithTrustPrompt(context, listing(), trustPrompt())), ApiError);
    EXPECT_TRUE(presenter->shown.isEmpty());
}

TEST_F(RunWithTrustPromptTest, WhenRecordingFailsTheDialogLetsTheUserOutAndTheFirstErrorRemains)
{
    presenter->script = {Answer::accept};
    // The user accepts, but the engine refuses to record the identity.
    engine->failNext("trustHost", ApiError("INTERNAL", "engine refused"));
    try {
        testing_support::await(run());
        FAIL() << "expected the first error";
    } catch (const ApiError &e) {
        // The caller gets the original challenge, not INTERNAL. The recording error is shown only
        // in the dialog, as message followed by code.
        EXPECT_EQ(e.code(), "HOST_KEY_UNKNOWN");
    }
    EXPECT_EQ(presenter->recordingFailures, QStringList({"engine refused (INTERNAL)"}));
    // An identity that could not be recorded gives no reason to run the action again.
    EXPECT_EQ(engine->callCount("listDirectory"), 1);
}

TEST_F(RunWithTrustPromptTest, ConnectionTestChallengesArriveAsTrustChallengeException)
{
    presenter->script = {Answer::accept};
    auto action = [this]() -> QCoro::Task<bool> {
        // The inner lambda captures nothing and takes engine and connection by value. Coroutine
        // parameters are copied into its frame, whereas captures live in the lambda object, which
        // is gone once this expression ends.
        return [](std::shared_ptr<FakeEngine> e, ConnectionParams c) -> QCoro::Task<bool> {
            const engine::ConnectionTestResult r = co_await e->testConnection(c);
            if (!r.success) {
                // A connection test reports a refusal as a result, not as an exception. It has to
                // be turned into one here, or runWithTrustPrompt would see a plain false and never
                // prompt.
                if (auto challenge = TrustChallenge::fromParts(r.trustCode, r.details))
                    throw TrustChallengeException(*challenge, r.message);
            }
            co_return r.success;
        }(engine, conn);
    };
    // True comes from the second run, after the acceptance.
    EXPECT_TRUE(
        testing_support::await(runWithTrustPrompt<bool>(QPointer<QObject>(screen.get()), action, trustPrompt())));
    EXPECT_EQ(presenter->shown.size(), 1);
}

TEST_F(TrustTest, TheDialogControllerAnswersOnce)
{
    const TrustChallenge challenge = *TrustChallenge::fromParts(
        QString("CERT_UNTRUSTED"), QString(R"({"host":"ftp.example","port":21,"fingerprint":"F","subject":"CN=x"})"));
    {
        TrustPromptController c(challenge, registry.get(trustedHostsProvider));
        QSignalSpy busy(&c, &TrustPromptController::busyChanged);
        QSignalSpy finished(&c, &TrustPromptController::finished);
        EXPECT_EQ(c.kind(), TrustPromptController::UntrustedCertificate);
        EXPECT_EQ(c.hostPort(), "ftp.example:21");
        // accept() returns while recording is still under way, so busy is already true and the
        // result only arrives at the await below.
        c.accept();
        EXPECT_TRUE(c.busy());
        c.decline(); // ignored while recording
        EXPECT_TRUE(testing_support::await(c.result()));
        // One change to busy and one back. finished fires once, although decline() was called in
        // between.
        EXPECT_EQ(busy.size(), 2);
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(engine->trustedFingerprint("tls", "ftp.example", 21), QString("F"));
        const QVariantMap stored = store->openBox("known_hosts")->get("tls:ftp.example:21").toMap();
        // A certificate is stored with its subject as the label.
        EXPECT_EQ(stored.value("label").toString(), "CN=x");
    }
    {
        TrustPromptController c(challenge, registry.get(trustedHostsProvider));
        // The first answer counts; the later accept() cannot turn the result into true.
        c.decline();
        c.accept(); // too late
        EXPECT_FALSE(testing_support::await(c.result()));
    }
    {
        engine->failNext("trustHost", ApiError("INTERNAL", "no"));
        TrustPromptController c(challenge, registry.get(trustedHostsProvider));
        // A failed recording returns false but leaves the controller unanswered, so the dialog can
        // show the error until the user closes it.
        EXPECT_FALSE(testing_support::await(c.acceptAndRecord()));
        EXPECT_FALSE(c.isAnswered());
        EXPECT_EQ(c.failureText(), "no (INTERNAL)");
        // The forced error covers one call only, so this second false comes from the controller
        // refusing another attempt. The decline() that follows is what settles the result.
        EXPECT_FALSE(testing_support::await(c.acceptAndRecord())); // only Close remains
        c.decline();
        EXPECT_FALSE(testing_support::await(c.result()));
    }
}

TEST_F(RunWithTrustPromptTest, ABastionAndThenTheServerAreEachAskedAboutOnce)
{
    engine->setIdentity("bastion.example.org", 2200, {"ssh", "SHA256:bastion", "ssh-ed25519"});
    presenter->script = {Answer::accept, Answer::accept};
    // Stands for a connection through the bastion: its identity first, then the server's.
    ConnectionParams bastion = conn;
    bastion.host = "bastion.example.org";
    bastion.port = 2200;
    int runs = 0;
    auto action = [&]() -> QCoro::Task<QList<ApiFileEntry>> {
        ++runs;
        // Run 1 stops at the bastion's challenge. Run 2 finds the bastion trusted and stops at the
        // server's. Run 3 gets the listing, which makes three runs and two prompts.
        if (!engine->trustedFingerprint("ssh", "bastion.example.org", 2200)) return engine->listDirectory(bastion, "/");
        return engine->listDirectory(conn, "/");
    };
    const QList<ApiFileEntry> entries = testing_support::await(
        runWithTrustPrompt<QList<ApiFileEntry>>(QPointer<QObject>(screen.get()), action, trustPrompt()));
    EXPECT_EQ(entries.size(), 1);
    ASSERT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(presenter->shown[0].host, "bastion.example.org");
    EXPECT_EQ(presenter->shown[1].host, "files.example.org");
    EXPECT_EQ(runs, 3);

    // Declining the second keeps the first acceptance and ends with the server's challenge.
    engine->setIdentity("files.example.org", 22, {"ssh", "SHA256:key-2", "ssh-ed25519"});
    // The limit of one question per host holds within a single call of runWithTrustPrompt. This
    // new call asks about the server again, because key-2 differs from the accepted key-1.
    presenter->script = {Answer::decline};
    EXPECT_THROW(testing_support::await(runWithTrustPrompt<QList<ApiFileEntry>>(QPointer<QObject>(screen.get()),
                                                                              action, trustPrompt())),
                 ApiError);
    EXPECT_EQ(presenter->shown.size(), 3);
    EXPECT_TRUE(engine->trustedFingerprint("ssh", "bastion.example.org", 2200));
}
