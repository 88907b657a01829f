// TrustedServersController without a window: list, forget one, forget all, confirmations.
#include "core/trust/trustedhostsservice.h"
#include "base/store/box.h"
#include "features/settings/trustedserverscontroller.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "trusttestfixture.h"

namespace {

class TrustedServersControllerTest : public TrustTest
{
protected:
    void SetUp() override
    {
        TrustTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        dialogs = std::make_shared<ScriptedDialogPresenter>();
    }
    void accept(const QString &fingerprint, const QString &host, TrustKind kind, std::optional<QString> label, int port)
    {
        testing_support::await(TrustedHostsService::instance().trust(fingerprint, host, kind, label, port));
        testing_support::spin(std::chrono::milliseconds(2)); // distinct acceptance times
    }
    std::unique_ptr<TrustedServersController> open()
    {
        auto c = std::make_unique<TrustedServersController>();
        c->setDialogPresenter(dialogs);
        testing_support::waitUntil([&] { return !c->isLoading(); });
        return c;
    }

    std::shared_ptr<ScriptedDialogPresenter> dialogs;
};

} // namespace

TEST_F(TrustedServersControllerTest, ListsHostKeysAndCertificatesNewestFirst)
{
    accept("SHA256:hk", "sftp.example", TrustKind::hostKey, QString("ssh-ed25519"), 22);
    accept("SHA256:cert", "ftp.example", TrustKind::certificate, QString("CN=ftp.example"), 21);
    accept("SHA256:nolabel", "bare.example", TrustKind::hostKey, std::nullopt, 2222);
    auto c = open();
    ASSERT_FALSE(c->isEmpty());
    const QVariantList entries = c->entries();
    ASSERT_EQ(entries.size(), 3);
    const QVariantMap bare = entries[0].toMap(), cert = entries[1].toMap(), key = entries[2].toMap();
    EXPECT_EQ(bare.value("title").toString(), "bare.example:2222");
    EXPECT_EQ(bare.value("label").toString(), "");
    EXPECT_EQ(cert.value("isCertificate").toBool(), true);
    EXPECT_EQ(cert.value("kind").toString(), "tls");
    EXPECT_EQ(cert.value("label").toString(), "CN=ftp.example");
    EXPECT_EQ(key.value("isCertificate").toBool(), false);
    EXPECT_EQ(key.value("label").toString(), "ssh-ed25519");
    EXPECT_EQ(key.value("fingerprint").toString(), "SHA256:hk");
}

TEST_F(TrustedServersControllerTest, ForgettingAsksFirstAndDismissingChangesNothing)
{
    accept("f1", "a.example", TrustKind::hostKey, std::nullopt, 22);
    accept("f2", "b.example", TrustKind::certificate, std::nullopt, 990);
    auto c = open();

    dialogs->answerConfirm(false);
    EXPECT_FALSE(testing_support::await(c->forgetHost(c->hosts()->at(0))));
    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    EXPECT_EQ(dialogs->confirmRequests().first().title, "Forget");
    EXPECT_EQ(dialogs->confirmRequests().first().message,
              "Forget b.example:990? The next connection will ask you again.");
    EXPECT_EQ(c->entries().size(), 2);
    EXPECT_EQ(engine->callCount("forgetTrustedHost"), 0);

    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(c->forgetHost(c->hosts()->at(0))));
    ASSERT_EQ(c->entries().size(), 1);
    EXPECT_EQ(c->entries().first().toMap().value("host").toString(), "a.example");
    EXPECT_EQ(engine->callsTo("forgetTrustedHost").first().args, QStringList({"tls"}));

    // Forgetting the last one leaves the empty list.
    dialogs->answerConfirm(true);
    c->forget(0);
    testing_support::waitUntil([&] { return c->isEmpty(); });
    EXPECT_TRUE(c->isEmpty());
    EXPECT_TRUE(store->openBox("known_hosts")->keys().isEmpty());
}

TEST_F(TrustedServersControllerTest, ForgetAllAsksOnceAndClearsEverything)
{
    accept("f1", "a", TrustKind::hostKey, std::nullopt, 22);
    accept("f2", "b", TrustKind::hostKey, std::nullopt, 22);
    auto c = open();
    dialogs->answerConfirm(false);
    EXPECT_FALSE(testing_support::await(c->forgetEveryHost()));
    EXPECT_EQ(c->entries().size(), 2);
    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(c->forgetEveryHost()));
    EXPECT_TRUE(c->isEmpty());
    EXPECT_EQ(dialogs->confirmRequests().last().title, "Forget all");
    EXPECT_EQ(dialogs->confirmRequests().last().message,
              "Forget every accepted fingerprint? Each server will ask you again on the next connection.");
    EXPECT_TRUE(engine->trusted().isEmpty());
}

TEST_F(TrustedServersControllerTest, AnEngineErrorKeepsTheListAsItWasRead)
{
    accept("f1", "a", TrustKind::hostKey, std::nullopt, 22);
    auto c = open();
    engine->failNext("forgetTrustedHost", ApiError("INTERNAL", "engine down"));
    dialogs->answerConfirm(true);
    EXPECT_THROW(testing_support::await(c->forgetHost(c->hosts()->at(0))), ApiError);
    EXPECT_EQ(c->entries().size(), 1); // not reloaded
    c->reload();
    testing_support::waitUntil([&] { return c->isEmpty(); });
    EXPECT_TRUE(c->isEmpty()); // the box had already changed
}
