// TrustedHostsService over a real box store file and the fake engine.
#include "base/store/box.h"
#include "core/trust/trustedhostsservice.h"
#include "trusttestfixture.h"

namespace {

// Checks that the service keeps the stored box and the engine in step. Trusting, forgetting and
// clearing change the box first and the engine second, so an engine error reaches the caller with
// the box already changed. Entries are keyed by kind, lower-case host and port, which makes
// different spellings of one host a single entry. Reading skips malformed entries and sorts newest
// first, and loadIntoEngine passes that same list on.
class TrustedHostsTest : public TrustTest
{
protected:
    TrustedHostsService &service() { return trustedHosts(); }
    // The box is requested by name on each call instead of being kept, so the helper also works
    // after a test has closed it.
    std::shared_ptr<Box> box() { return store->openBox("known_hosts"); }
    // Writes past the service, which lets tests store shapes that trust() would not produce.
    // Waiting makes the value readable at once.
    void putRaw(const QString &key, const QVariant &value) { box()->put(key, value).waitForFinished(); }
};

QVariantMap stored(const QString &host, int port, const QString &fingerprint)
{
    // A complete, valid entry with a fixed time in 2024 and a null label. Tests overwrite single
    // members to make an entry newer or of another kind.
    return {{"host", host},
            {"port", port},
            {"kind", "ssh"},
            {"fingerprint", fingerprint},
            {"acceptedAt", "2024-01-01T10:00:00.000000"},
            {"label", QVariant::fromValue(nullptr)}};
}

} // namespace

TEST_F(TrustedHostsTest, TrustWritesTheBoxThenTheEngine)
{
    testing_support::await(
        service().trust("SHA256:abc", "Files.Example.org", TrustKind::hostKey, QString("ssh-ed25519"), 22));
    // The key uses the lower-case host, while the value keeps the spelling that was passed in.
    const QVariantMap value = box()->get("ssh:files.example.org:22").toMap();
    EXPECT_EQ(value.value("host").toString(), "Files.Example.org"); // the case the engine reported
    EXPECT_EQ(value.value("port").toInt(), 22);
    EXPECT_EQ(value.value("kind").toString(), "ssh");
    EXPECT_EQ(value.value("fingerprint").toString(), "SHA256:abc");
    EXPECT_EQ(value.value("label").toString(), "ssh-ed25519");
    const auto acceptedAt = IsoDateTime::parse(value.value("acceptedAt").toString());
    ASSERT_TRUE(acceptedAt);
    // The time is stored as local time, without a UTC mark.
    EXPECT_FALSE(acceptedAt->isUtc());
    EXPECT_EQ(engine->trustedFingerprint("ssh", "files.example.org", 22), QString("SHA256:abc"));

    // Certificates use "tls" and keep a null label when none is known.
    testing_support::await(service().trust("SHA256:def", "ftp.example.org", TrustKind::certificate, std::nullopt, 21));
    const QVariant cert = box()->get("tls:ftp.example.org:21");
    // An absent entry would also yield a null label, so the entry's existence is checked first.
    ASSERT_TRUE(cert.isValid());
    EXPECT_TRUE(cert.toMap().value("label").isNull());
    EXPECT_EQ(engine->trustedFingerprint("tls", "ftp.example.org", 21), QString("SHA256:def"));

    // The box is written first: an engine failure leaves the entry stored.
    engine->failNext("trustHost", ApiError("INTERNAL", "boom"));
    EXPECT_THROW(
        testing_support::await(service().trust("SHA256:x", "late.example", TrustKind::hostKey, std::nullopt, 22)),
        ApiError);
    // The acceptance is not rolled back, and a later loadIntoEngine can still hand it over.
    EXPECT_TRUE(box()->containsKey("ssh:late.example:22"));
}

TEST_F(TrustedHostsTest, SpellingsOfOneHostShareAnEntryAndAChangeReplacesIt)
{
    testing_support::await(service().trust("SHA256:old", "Server.LAN", TrustKind::hostKey, QString("ssh-rsa"), 22));
    const IsoDateTime first = testing_support::await(service().all()).first().acceptedAt;
    // The pause makes sure the second acceptance gets a later time; the check below requires
    // strictly greater.
    testing_support::spin(std::chrono::milliseconds(2));
    testing_support::await(service().trust("SHA256:new", "server.lan", TrustKind::hostKey, QString("ssh-ed25519"), 22));
    const QList<TrustedHost> all = testing_support::await(service().all());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().fingerprint, "SHA256:new");
    // Replacing takes over the new spelling and time as well as the fingerprint.
    EXPECT_EQ(all.first().host, "server.lan");
    EXPECT_GT(all.first().acceptedAt.microsecondsSinceEpoch(), first.microsecondsSinceEpoch());
    // Other ports and kinds are other identities.
    testing_support::await(service().trust("SHA256:p", "server.lan", TrustKind::hostKey, std::nullopt, 2222));
    testing_support::await(service().trust("SHA256:c", "server.lan", TrustKind::certificate, std::nullopt, 22));
    // Three keys now exist: ssh on port 22, ssh on 2222 and tls on 22.
    EXPECT_EQ(testing_support::await(service().all()).size(), 3);
}

TEST_F(TrustedHostsTest, ReadsOldAndOddValuesByTheRules)
{
    // Of the seven entries only a, b and g can be read. The others have a port as text (c), a
    // number as host (d), no fingerprint (e) or no map at all (f). They are skipped without
    // failing the whole list.
    putRaw("ssh:a:22", stored("a", 22, "fa"));
    putRaw("ssh:b:22", QVariantMap{{"host", "b"}, {"port", 22}, {"fingerprint", "fb"}}); // old: no kind, no time
    putRaw("ssh:c:22", QVariantMap{{"host", "c"}, {"port", "22"}, {"fingerprint", "fc"}});
    putRaw("ssh:d:22", QVariantMap{{"host", 4}, {"port", 22}, {"fingerprint", "fd"}});
    putRaw("ssh:e:22", QVariantMap{{"host", "e"}, {"port", 22}});
    putRaw("ssh:f:22", QString("not a map"));
    // A whole number stored as a double is accepted as a port, and an unreadable time is replaced
    // by the time of reading.
    putRaw("tls:g:990", QVariantMap{{"host", "g"},
                                    {"port", 990.0},
                                    {"kind", "tls"},
                                    {"fingerprint", "fg"},
                                    {"acceptedAt", "garbage"},
                                    {"label", "CN=g"}});

    // Taken before the read, so a substituted "now" cannot be earlier than this.
    const IsoDateTime before = IsoDateTime::now();
    const QList<TrustedHost> all = testing_support::await(service().all());
    QStringList hosts;
    for (const auto &h : all) hosts << h.host;
    // Newest first: the two read "now", then the one of 2024.
    ASSERT_EQ(hosts.size(), 3);
    EXPECT_EQ(hosts.last(), "a");
    // Both got their time during the same read, so their order relative to each other is left
    // open.
    EXPECT_TRUE(hosts.contains("b") && hosts.contains("g"));
    for (const auto &h : all) {
        if (h.host == "b") {
            EXPECT_EQ(h.kind, TrustKind::hostKey);
            EXPECT_GE(h.acceptedAt.microsecondsSinceEpoch(), before.microsecondsSinceEpoch());
            EXPECT_EQ(h.label, std::nullopt);
        }
        if (h.host == "g") {
            EXPECT_EQ(h.kind, TrustKind::certificate);
            EXPECT_EQ(h.port, 990);
            EXPECT_EQ(h.label, QString("CN=g"));
        }
    }
}

TEST_F(TrustedHostsTest, AllIsNewestFirst)
{
    putRaw("ssh:old:22", stored("old", 22, "1"));
    QVariantMap newer = stored("newer", 22, "2");
    newer.insert("acceptedAt", "2025-06-01T08:00:00.000000");
    putRaw("ssh:newer:22", newer);
    QVariantMap utc = stored("utc", 22, "3");
    // This entry is in UTC, the others in local time. The dates lie months apart, so the expected
    // order holds in any time zone.
    utc.insert("acceptedAt", "2024-06-01T08:00:00Z");
    putRaw("ssh:utc:22", utc);
    // The entries were written as old, newer, utc, so the expected order cannot come from the
    // order of writing.
    const QList<TrustedHost> all = testing_support::await(service().all());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].host, "newer");
    EXPECT_EQ(all[1].host, "utc");
    EXPECT_EQ(all[2].host, "old");
}

TEST_F(TrustedHostsTest, ForgetRemovesTheEntryThenTellsTheEngine)
{
    testing_support::await(service().trust("f1", "Host.One", TrustKind::hostKey, std::nullopt, 22));
    testing_support::await(service().trust("f2", "host.two", TrustKind::certificate, std::nullopt, 21));
    // Another spelling than the one trusted still finds the entry, because the key is built from
    // the lower-case host.
    testing_support::await(service().forget("HOST.one", TrustKind::hostKey, 22));
    EXPECT_FALSE(box()->containsKey("ssh:host.one:22"));
    EXPECT_EQ(engine->trustedFingerprint("ssh", "host.one", 22), std::nullopt);
    ASSERT_EQ(engine->callCount("forgetTrustedHost"), 1);
    EXPECT_EQ(engine->callsTo("forgetTrustedHost").first().args, QStringList({"ssh"}));

    engine->failNext("forgetTrustedHost", ApiError("INTERNAL", "engine down"));
    EXPECT_THROW(testing_support::await(service().forget("host.two", TrustKind::certificate, 21)), ApiError);
    // The box entry is gone although the engine refused, the same order of steps as in trust().
    EXPECT_FALSE(box()->containsKey("tls:host.two:21")); // already changed
}

TEST_F(TrustedHostsTest, ForgetAllClearsTheBoxThenTheEngine)
{
    testing_support::await(service().trust("f1", "a", TrustKind::hostKey, std::nullopt, 22));
    testing_support::await(service().trust("f2", "b", TrustKind::certificate, std::nullopt, 21));
    // The box is emptied before the engine fails, so the engine still holds both identities at
    // this point.
    engine->failNext("clearTrustedHosts", ApiError("INTERNAL", "engine down"));
    EXPECT_THROW(testing_support::await(service().forgetAll()), ApiError);
    EXPECT_TRUE(box()->keys().isEmpty());
    // The second call has to reach the engine although the box is already empty, otherwise the
    // engine would keep its identities.
    testing_support::await(service().forgetAll());
    EXPECT_TRUE(engine->trusted().isEmpty());
}

TEST_F(TrustedHostsTest, LoadIntoEngineHandsOverEveryIdentityInOrder)
{
    // An empty box still leads to a call with an empty list, not to a skipped one.
    EXPECT_EQ(testing_support::await(service().loadIntoEngine()), 0u);
    ASSERT_EQ(engine->callCount("loadTrustedHosts"), 1);
    EXPECT_TRUE(engine->callsTo("loadTrustedHosts").first().args.isEmpty());

    putRaw("ssh:old:22", stored("Old", 22, "f-old"));
    QVariantMap cert = stored("new", 990, "f-new");
    cert.insert("kind", "tls");
    // The newer date puts this entry first, although it is written second.
    cert.insert("acceptedAt", "2025-01-01T00:00:00.000000");
    putRaw("tls:new:990", cert);
    EXPECT_EQ(testing_support::await(service().loadIntoEngine()), 2u);
    // The list goes over newest first, each identity as kind, host, port and fingerprint, with the
    // host in its stored spelling "Old".
    EXPECT_EQ(engine->callsTo("loadTrustedHosts").last().args, QStringList({"tls:new:990=f-new", "ssh:Old:22=f-old"}));
    // The engine finds "Old" under "old", so its lookup does not depend on case either.
    EXPECT_EQ(engine->trustedFingerprint("ssh", "old", 22), QString("f-old"));
}

TEST_F(TrustedHostsTest, AClosedBoxIsOpenedAgain)
{
    testing_support::await(service().trust("f1", "a", TrustKind::hostKey, std::nullopt, 22));
    // Closing the box behind the service's back must not break the next call. Two entries at the
    // end show that the new one was written and the first survived the closing.
    box()->close();
    testing_support::await(service().trust("f2", "b", TrustKind::hostKey, std::nullopt, 22));
    EXPECT_EQ(testing_support::await(service().all()).size(), 2);
}
