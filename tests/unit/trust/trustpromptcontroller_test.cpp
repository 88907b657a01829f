// The trust prompt's texts: what each kind of challenge makes the dialog say.
#include "l10n/applocalizations.h"
#include "shared/trust/trustpromptcontroller.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Every challenge has the same host, port and fingerprint, so differences between the cases come
// from the kind alone. Port 2222 lets the bodies show "files.example.org:2222".
TrustChallenge challengeOf(TrustChallengeKind kind)
{
    TrustChallenge c;
    c.kind = kind;
    c.host = QStringLiteral("files.example.org");
    c.port = 2222;
    c.fingerprint = QStringLiteral("SHA256:nThbg6kXUpJWGl7E1IGOCspRomTxdCARLviKw6E5SY8");
    return c;
}

class TrustPromptTextsTest : public ::testing::Test
{
protected:
    // The texts are compared in English, and the language belongs to a process-wide instance, so
    // it is set before each test.
    void SetUp() override { AppLocalizations::instance().setPreferredLocale(QStringLiteral("en")); }
    // One test switches to French; without this, that choice would carry over to later tests in
    // the same process.
    void TearDown() override { AppLocalizations::instance().setPreferredLocale(QStringLiteral("en")); }
};

TEST_F(TrustPromptTextsTest, EachKindHasItsTexts)
{
    struct Case
    {
        TrustChallengeKind kind;
        const char *title;
        const char *body; // its beginning
        const char *fingerprintTitle;
        const char *note; // its beginning
        const char *accept;
    };
    // The two first-contact kinds share their fingerprint title, note and accept label, and so do
    // the two changed kinds. Only the changed ones say "Presented now" and "Accept anyway".
    const Case cases[] = {
        {TrustChallengeKind::unknownHostKey, "Unknown server identity",
         "Varnex has not verified files.example.org:2222 on this device yet.", "Fingerprint",
         "Accept only if this fingerprint matches", "Accept and connect"},
        {TrustChallengeKind::changedHostKey, "The server's identity has changed",
         "The key presented by files.example.org:2222 is not the one you accepted before.", "Presented now",
         "Do not accept unless you know why the server changed.", "Accept anyway"},
        {TrustChallengeKind::untrustedCertificate, "Untrusted certificate",
         "The certificate presented by files.example.org:2222 is not signed by an authority", "Fingerprint",
         "Accept only if this fingerprint matches", "Accept and connect"},
        {TrustChallengeKind::changedCertificate, "The certificate has changed",
         "The certificate presented by files.example.org:2222 is not the one you accepted before.", "Presented now",
         "Do not accept unless you know why the server changed.", "Accept anyway"},
    };
    for (const Case &c : cases) {
        const TrustPromptController controller(challengeOf(c.kind), nullptr); // texts only
        EXPECT_EQ(controller.title(), QString::fromUtf8(c.title)) << c.title;
        // The table holds only how the body begins, so a prefix is compared and a failure prints
        // the whole text.
        EXPECT_TRUE(controller.body().startsWith(QString::fromUtf8(c.body))) << controller.body().toStdString();
        EXPECT_EQ(controller.fingerprintTitle(), QString::fromUtf8(c.fingerprintTitle)) << c.title;
        EXPECT_TRUE(controller.note().startsWith(QString::fromUtf8(c.note))) << controller.note().toStdString();
        EXPECT_EQ(controller.acceptLabel(), QString::fromUtf8(c.accept)) << c.title;
        EXPECT_EQ(controller.failureMessage(), QString()) << "no failure yet";
    }
}

TEST_F(TrustPromptTextsTest, TextsFollowTheLanguage)
{
    TrustPromptController controller(challengeOf(TrustChallengeKind::changedHostKey), nullptr);
    // Copied before the switch, because title() answers in whatever language is current.
    const QString english = controller.title();
    // The spy must be connected before the language changes, or it would miss the signal.
    QSignalSpy spy(&controller, &TrustPromptController::textsChanged);
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("fr"));
    // One signal is enough for the texts to be read again; more than one is accepted.
    EXPECT_GE(spy.count(), 1);
    EXPECT_NE(controller.title(), english);
    // The translated body must still carry the host and port, not just different words.
    EXPECT_TRUE(controller.body().contains(QStringLiteral("files.example.org:2222")));
}

} // namespace
