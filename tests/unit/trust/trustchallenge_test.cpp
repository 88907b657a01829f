// TrustChallenge: reading the engine's challenge codes and details.
#include "core/trust/trustchallenge.h"
#include "core/trust/trustchallengeexception.h"
#include "engine/apierror.h"

#include <gtest/gtest.h>

namespace {
// Checks how a challenge code and a JSON text become a TrustChallenge, and when they do not. The
// code selects the kind, while the JSON must supply host, port and fingerprint; the other members
// may be missing. This shared text holds all members except the bastion flag, so tests can vary
// the code alone. Later tests parse the same data out of exceptions and check the names used for
// the two trust kinds.
const QString details = R"({"host":"Example.org","port":2222,"fingerprint":"SHA256:abc","expected":"SHA256:old",)"
                        R"("keyType":"ssh-ed25519","subject":"CN=example","issuer":"CN=ca","reason":"self-signed"})";
}

TEST(TrustChallenge, ReadsEveryMemberOfTheDetails)
{
    const auto c = TrustChallenge::fromParts(QString("HOST_KEY_MISMATCH"), details);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, TrustChallengeKind::changedHostKey);
    // The host keeps its capital letter; parsing does not normalise it.
    EXPECT_EQ(c->host, "Example.org");
    EXPECT_EQ(c->port, 2222);
    EXPECT_EQ(c->fingerprint, "SHA256:abc");
    EXPECT_EQ(c->expected, QString("SHA256:old"));
    EXPECT_EQ(c->keyType, QString("ssh-ed25519"));
    EXPECT_EQ(c->subject, QString("CN=example"));
    EXPECT_EQ(c->issuer, QString("CN=ca"));
    EXPECT_EQ(c->reason, QString("self-signed"));
    // A missing bastion flag reads as false.
    EXPECT_FALSE(c->bastion);

    QString atBastion = details;
    // replace() changes every match, but the text has a single closing brace, so the flag lands
    // inside the object as its last member.
    atBastion.replace(QLatin1String("}"), QLatin1String(R"(,"bastion":true})"));
    EXPECT_TRUE(TrustChallenge::fromParts(QString("HOST_KEY_UNKNOWN"), atBastion)->bastion);
}

TEST(TrustChallenge, MapsTheFourCodesAndTheirDerivedValues)
{
    struct Case
    {
        const char *code;
        TrustChallengeKind kind;
        TrustKind trustKind;
        bool change;
        const char *label;
    };
    // All four rows use the same details, so the differences come from the code alone. Host keys
    // take the key type as label, certificates the subject, and the two MISMATCH codes count as a
    // change.
    const Case cases[] = {
        {"HOST_KEY_UNKNOWN", TrustChallengeKind::unknownHostKey, TrustKind::hostKey, false, "ssh-ed25519"},
        {"HOST_KEY_MISMATCH", TrustChallengeKind::changedHostKey, TrustKind::hostKey, true, "ssh-ed25519"},
        {"CERT_UNTRUSTED", TrustChallengeKind::untrustedCertificate, TrustKind::certificate, false, "CN=example"},
        {"CERT_MISMATCH", TrustChallengeKind::changedCertificate, TrustKind::certificate, true, "CN=example"},
    };
    for (const Case &c : cases) {
        const auto challenge = TrustChallenge::fromParts(QString(c.code), details);
        // The lines below dereference the optional, so an empty one has to end the test here.
        ASSERT_TRUE(challenge) << c.code;
        EXPECT_EQ(challenge->kind, c.kind) << c.code;
        EXPECT_EQ(challenge->trustKind(), c.trustKind) << c.code;
        EXPECT_EQ(challenge->isChange(), c.change) << c.code;
        EXPECT_EQ(challenge->label(), QString(c.label)) << c.code;
    }
}

TEST(TrustChallenge, RejectsWhatIsNotAChallenge)
{
    struct Case
    {
        const char *what;
        // Optional fields let the table tell an absent code or text from an empty one.
        std::optional<QString> code;
        std::optional<QString> details;
    };
    // Each row breaks one condition: a known code, details that are a JSON object, and the three
    // required members with the right type. Ports must be whole numbers in range, so "22" as text,
    // 22.5 and 70000 are refused. The array row shows that a valid object inside a list is not
    // searched for.
    const Case cases[] = {
        {"other code", QString("AUTH_FAILED"), details},
        {"no code", std::nullopt, details},
        {"no details", QString("HOST_KEY_UNKNOWN"), std::nullopt},
        {"empty details", QString("HOST_KEY_UNKNOWN"), QString("")},
        {"not JSON", QString("HOST_KEY_UNKNOWN"), QString("host=example.org")},
        {"JSON array", QString("HOST_KEY_UNKNOWN"), QString(R"([{"host":"h","port":22,"fingerprint":"f"}])")},
        {"JSON text", QString("HOST_KEY_UNKNOWN"), QString(R"("h")")},
        {"missing fingerprint", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":"h","port":22})")},
        {"missing host", QString("HOST_KEY_UNKNOWN"), QString(R"({"port":22,"fingerprint":"f"})")},
        {"missing port", QString("CERT_UNTRUSTED"), QString(R"({"host":"h","fingerprint":"f"})")},
        {"port as text", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":"h","port":"22","fingerprint":"f"})")},
        {"fractional port", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":"h","port":22.5,"fingerprint":"f"})")},
        {"port out of range", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":"h","port":70000,"fingerprint":"f"})")},
        {"host as number", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":1,"port":22,"fingerprint":"f"})")},
        {"fingerprint null", QString("HOST_KEY_UNKNOWN"), QString(R"({"host":"h","port":22,"fingerprint":null})")},
    };
    for (const Case &c : cases) EXPECT_FALSE(TrustChallenge::fromParts(c.code, c.details)) << c.what;
}

TEST(TrustChallenge, OptionalMembersOfAnotherTypeAreIgnored)
{
    // A wrong type in a required member rejects the challenge, but in an optional one it only
    // drops that member. Subject 5 is dropped, and the certificate label, which comes from it, is
    // absent too.
    const auto c = TrustChallenge::fromParts(QString("CERT_UNTRUSTED"),
                                             QString(R"({"host":"h","port":21,"fingerprint":"f","subject":5})"));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->subject, std::nullopt);
    EXPECT_EQ(c->label(), std::nullopt);
}

TEST(TrustChallenge, TryParseKnowsTheTwoErrorTypes)
{
    const TrustChallenge challenge = *TrustChallenge::fromParts(QString("HOST_KEY_UNKNOWN"), details);
    // The exception carries a finished challenge, while the ApiError on the next line has to be
    // parsed from code and details. Both must give equal values.
    EXPECT_EQ(TrustChallenge::tryParse(TrustChallengeException(challenge, "msg")), challenge);
    EXPECT_EQ(TrustChallenge::tryParse(ApiError("HOST_KEY_UNKNOWN", "unknown", details)), challenge);
    EXPECT_FALSE(TrustChallenge::tryParse(ApiError("HOST_KEY_UNKNOWN", "unknown", std::nullopt)));
    EXPECT_FALSE(
        TrustChallenge::tryParse(ApiError("HOST_KEY_UNKNOWN", "unknown", QString(R"({"host":"h","port":22})"))));
    // The exception type decides: a text that happens to equal a challenge code is not enough.
    EXPECT_FALSE(TrustChallenge::tryParse(std::runtime_error("HOST_KEY_UNKNOWN")));
    // Rethrowing a null exception_ptr is undefined behaviour, so the null case has to be caught
    // before its content is looked at.
    EXPECT_FALSE(TrustChallenge::tryParse(std::exception_ptr()));
    EXPECT_EQ(TrustChallenge::tryParse(std::make_exception_ptr(TrustChallengeException(challenge, "m"))), challenge);
}

TEST(TrustKind, WireNames)
{
    EXPECT_EQ(trustKindWireName(TrustKind::hostKey), "ssh");
    EXPECT_EQ(trustKindWireName(TrustKind::certificate), "tls");
    EXPECT_EQ(trustKindFromWireName("tls"), TrustKind::certificate);
    EXPECT_EQ(trustKindFromWireName("ssh"), TrustKind::hostKey);
    // Unknown and empty names fall back to hostKey instead of failing, so a stored entry with an
    // odd kind still gets a usable value.
    EXPECT_EQ(trustKindFromWireName("x509"), TrustKind::hostKey);
    EXPECT_EQ(trustKindFromWireName(""), TrustKind::hostKey);
}
