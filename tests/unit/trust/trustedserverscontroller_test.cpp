// TrustedServersController without a window: list, forget one, forget all, confirmations.
#include "base/store/box.h"
#include "core/trust/trustedhostsservice.h"
#include "features/settings/trustedserverscontroller.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "trusttestfixture.h"

namespace {

// The row's value of the role the screen binds by this name.
QVariant roleValue(const QAbstractItemModel *model, int row, const QByteArray &name)
{
    // QHash::key() searches by value, so the role number is found from the name that the screen
    // binds. An unknown name gives -1 and fails the expectation, but the function still goes on to
    // read the model with it.
    const int role = model->roleNames().key(name, -1);
    EXPECT_GE(role, 0) << name.constData();
    return model->data(model->index(row, 0), role);
}

// Adds scripted dialogs to the trust fixture, so that a test can open the controller over the
// registry's service and answer its confirmations.
class TrustedServersControllerTest : public TrustTest
{
protected:
    void SetUp() override
    {
        // The base fills the registry that open() reads, so it runs first. English is fixed
        // because the tests compare the dialog texts word for word.
        TrustTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QString("en"));
        dialogs = std::make_shared<ScriptedDialogPresenter>();
    }
    // Stores an entry through the service itself, with no prompt involved. The list is ordered by
    // acceptance time, so two entries sharing a millisecond would have no certain order.
    void accept(const QString &fingerprint, const QString &host, TrustKind kind, std::optional<QString> label, int port)
    {
        testing_support::await(trustedHosts().trust(fingerprint, host, kind, label, port));
        testing_support::spin(std::chrono::milliseconds(2)); // distinct acceptance times
    }
    // Returns only once the first load has ended. Call accept() before it, so that this load
    // already sees the entries.
    std::unique_ptr<TrustedServersController> open()
    {
        auto c = std::make_unique<TrustedServersController>(registry.get(trustedHostsProvider), dialogs);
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
    // Accepted last, so it is row 0, while the first host key ends up in row 2.
    accept("SHA256:nolabel", "bare.example", TrustKind::hostKey, std::nullopt, 2222);
    auto c = open();
    ASSERT_FALSE(c->isEmpty());
    const TrustedHostListModel *entries = c->entries();
    ASSERT_EQ(entries->rowCount(), 3);
    struct Case
    {
        int row;
        const char *role;
        QVariant expected;
    };
    // The roles are looked up by name, as the screen does. The title joins host and port, 2222
    // here, and a label that was never given reads as an empty string.
    const Case cases[] = {
        {0, "title", "bare.example:2222"},
        {0, "host", "bare.example"},
        {0, "port", 2222},
        {0, "label", ""},
        {0, "kind", "ssh"},
        {0, "fingerprint", "SHA256:nolabel"},
        {1, "isCertificate", true},
        {1, "kind", "tls"},
        {1, "label", "CN=ftp.example"},
        {2, "isCertificate", false},
        {2, "label", "ssh-ed25519"},
        {2, "fingerprint", "SHA256:hk"},
    };
    // The loop variable hides the controller c, which must stay alive because entries points to
    // its model.
    for (const Case &c : cases) EXPECT_EQ(roleValue(entries, c.row, c.role), c.expected) << c.row << " " << c.role;
}

TEST_F(TrustedServersControllerTest, ForgettingAsksFirstAndDismissingChangesNothing)
{
    accept("f1", "a.example", TrustKind::hostKey, std::nullopt, 22);
    accept("f2", "b.example", TrustKind::certificate, std::nullopt, 990);
    auto c = open();

    // The answer is scripted before the call that asks the question.
    dialogs->answerConfirm(false);
    // Row 0 is the newer entry, f2, so the message checked below must name b.example:990.
    EXPECT_FALSE(testing_support::await(c->forgetHost(c->hosts()->at(0))));
    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    EXPECT_EQ(dialogs->confirmRequests().first().title, "Forget");
    EXPECT_EQ(dialogs->confirmRequests().first().message,
              "Forget b.example:990? The next connection will ask you again.");
    EXPECT_EQ(c->entries()->rowCount(), 2);
    // A dismissed dialog ends the operation before the engine hears of it.
    EXPECT_EQ(engine->callCount("forgetTrustedHost"), 0);

    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(c->forgetHost(c->hosts()->at(0))));
    ASSERT_EQ(c->entries()->rowCount(), 1);
    EXPECT_EQ(roleValue(c->entries(), 0, "host"), QVariant("a.example"));
    // The forgotten entry was a certificate, and the engine is given its kind as "tls".
    EXPECT_EQ(engine->callsTo("forgetTrustedHost").first().args, QStringList({"tls"}));

    // Forgetting the last one leaves the empty list.
    dialogs->answerConfirm(true);
    // This call gives nothing to await, so the test polls until the list has emptied.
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
    EXPECT_EQ(c->entries()->rowCount(), 2);
    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(c->forgetEveryHost()));
    EXPECT_TRUE(c->isEmpty());
    EXPECT_EQ(dialogs->confirmRequests().last().title, "Forget all");
    EXPECT_EQ(dialogs->confirmRequests().last().message,
              "Forget every accepted fingerprint? Each server will ask you again on the next connection.");
    // The engine keeps its own set of trusted hosts, which has to be emptied along with the
    // visible list.
    EXPECT_TRUE(engine->trusted().isEmpty());
}

TEST_F(TrustedServersControllerTest, AnEngineErrorKeepsTheListAsItWasRead)
{
    accept("f1", "a", TrustKind::hostKey, std::nullopt, 22);
    auto c = open();
    engine->failNext("forgetTrustedHost", ApiError("INTERNAL", "engine down"));
    dialogs->answerConfirm(true);
    // The engine's error travels through the awaited task to the caller and is not turned into a
    // false result.
    EXPECT_THROW(testing_support::await(c->forgetHost(c->hosts()->at(0))), ApiError);
    EXPECT_EQ(c->entries()->rowCount(), 1); // not reloaded
    c->reload();
    testing_support::waitUntil([&] { return c->isEmpty(); });
    EXPECT_TRUE(c->isEmpty()); // the box had already changed
}
