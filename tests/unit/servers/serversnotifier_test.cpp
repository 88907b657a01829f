// ServersNotifier: loading, reloads, secrets, sync hooks; ServerConnectionStates; serverByIdProvider.
#include "core/servers/serverconnectionstates.h"
#include "core/servers/serversynchooks.h"
#include "features/servers/serverbyidnotifier.h"
#include "features/servers/serversnotifier.h"
#include "l10n/l10n.h"
#include "serverstestfixture.h"
#include "shared/controls/vxsnackbar.h"
#include "shell/compositionroot.h"

#include <QSignalSpy>

namespace {

// Replaces the clock-based id with a fixed one, which the secure store keys and the lookups by id
// in these tests rely on.
ServerModel profile(const QString &id)
{
    ServerModel s = ServerModel::create("srv " + id, "h", 22, "u", Protocol::sftp, AuthMethod::password);
    s.id = id;
    return s;
}

class RecordingSyncHooks : public ServerSyncHooks
{
public:
    bool isSignedIn() override { return signedIn; }
    // The server is recorded before the throw, so the list counts attempts and not successes. The
    // exception is kept in the task and reaches the caller at its co_await, as a real network
    // failure inside a coroutine would.
    QCoro::Task<bool> pushServer(ServerModel server) override
    {
        pushed.append(server);
        if (throwOnPush) throw std::runtime_error("offline");
        co_return pushResult;
    }
    // Records the id first as well, so a test can tell a failed deletion from one that was not
    // attempted.
    QCoro::Task<bool> deleteServerFromCloud(QString id) override
    {
        deleted.append(id);
        if (throwOnDelete) throw std::runtime_error("offline");
        co_return true;
    }
    // Signed out by default: a test that expects pushes has to switch this on.
    bool signedIn = false;
    // False is the quiet way to fail, a push that ends without an exception but did not succeed.
    bool pushResult = true;
    bool throwOnPush = false;
    bool throwOnDelete = false;
    QList<ServerModel> pushed;
    QStringList deleted;
};

class ServersNotifierTest : public RegistryTest
{
protected:
    // The hooks go into the registry before a test first asks for the notifier, so that it works
    // with the recording ones.
    void SetUp() override
    {
        RegistryTest::SetUp();
        hooks = std::make_shared<RecordingSyncHooks>();
        registry.set(serverSyncHooksProvider, std::shared_ptr<ServerSyncHooks>(hooks));
    }
    // Waits for the first load, so later changes act on a loaded list. Tests about the loading
    // state fetch the notifier themselves.
    std::shared_ptr<ServersNotifier> loaded()
    {
        auto n = registry.get(serversProvider);
        testing_support::await(n->list());
        return n;
    }
    std::shared_ptr<RecordingSyncHooks> hooks;
};

} // namespace

TEST_F(ServersNotifierTest, StartsLoadingThenPublishesTheStoredList)
{
    // Written through the repository before the notifier exists, so the profile can reach the list
    // just by being loaded.
    testing_support::await(registry.get(serversRepositoryProvider)->saveServer(profile("a")));
    auto n = registry.get(serversProvider);
    // No event loop has run since the notifier was created, so the load cannot have been delivered
    // yet.
    EXPECT_TRUE(n->isLoading());
    const QList<ServerModel> list = testing_support::await(n->list());
    EXPECT_FALSE(n->isLoading());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.first().id, "a");
    // Asking for the list leaves it published (the browser's sidebar reads it after sign-in).
    EXPECT_EQ(testing_support::await(n->list()).size(), 1);
    EXPECT_EQ(n->servers().size(), 1);
}

TEST_F(ServersNotifierTest, AFailedRepositoryGivesAnErrorState)
{
    // A separate registry becomes the current instance, so the services are built anew against the
    // bad folder while the fixture's own stay untouched.
    ServiceRegistry broken;
    ServiceRegistry::setInstance(&broken);
    broken.set(loggerProvider, logger);
    // A data folder that cannot be created: the box store fails to open.
    const QByteArray saved = qgetenv("VARNEX_DATA_DIR");
    // Directories cannot be created under /proc, not even by root, so opening the store fails
    // whoever runs the test. The variable is set before the first service is fetched, because the
    // store is opened from it.
    qputenv("VARNEX_DATA_DIR", "/proc/varnex-cannot-exist");
    auto n = broken.get(serversProvider);
    EXPECT_THROW(testing_support::await(n->list()), ServersLoadError);
    EXPECT_EQ(n->state().status, ServersNotifier::Status::error);
    EXPECT_FALSE(n->errorText().isEmpty());
    // serverByIdProvider gives none for a failed list.
    EXPECT_EQ(testing_support::await(broken.get(serverByIdProvider, QString("a"))->value()), std::nullopt);
    // The services made here are dropped while their registry is still the current one. The
    // fixture's registry and the data folder are then put back for the teardown and the tests that
    // follow.
    broken.clear();
    ServiceRegistry::setInstance(&registry);
    qputenv("VARNEX_DATA_DIR", saved);
}

TEST_F(ServersNotifierTest, UpdateKeepsOrReplacesThePasswordAndStampsUpdatedAt)
{
    auto n = loaded();
    ServerModel s = profile("a");
    // A stamp years in the past, so the new updatedAt is greater even if all the calls run within
    // one clock tick.
    s.updatedAt = IsoDateTime::parse("2020-01-01T00:00:00Z");
    testing_support::await(n->addServer(s, {.password = QString("first")}));
    // An empty password means "unchanged": the stored "first" must survive. A form can therefore
    // leave the field blank without wiping the secret.
    testing_support::await(n->updateServer(s, {.password = QString("")}));
    EXPECT_EQ(secrets->values.value("varnex_server_a"), "first");
    testing_support::await(n->updateServer(s, {.password = QString("second")}));
    EXPECT_EQ(secrets->values.value("varnex_server_a"), "second");
    ASSERT_EQ(n->servers().size(), 1);
    EXPECT_GT(n->servers().first().updatedAt->microsecondsSinceEpoch(), s.updatedAt->microsecondsSinceEpoch());
}

TEST_F(ServersNotifierTest, SignedInChangesArePushedAndFailuresNeverFailTheOperation)
{
    hooks->signedIn = true;
    auto n = loaded();
    testing_support::await(n->addServer(profile("a"), {}));
    ASSERT_EQ(hooks->pushed.size(), 1);
    EXPECT_EQ(hooks->pushed.last().id, "a");

    testing_support::await(n->updateServer(profile("a"), {}));
    ASSERT_EQ(hooks->pushed.size(), 2);
    EXPECT_EQ(hooks->pushed.last(), n->servers().first()); // the profile with its new updatedAt

    // Two ways to fail, one after the other: "b" meets an exception, "c" a false result. Both
    // profiles are still added, and each leaves one warning, hence the count of 2 below.
    hooks->throwOnPush = true;
    testing_support::await(n->addServer(profile("b"), {}));
    hooks->throwOnPush = false;
    hooks->pushResult = false;
    testing_support::await(n->addServer(profile("c"), {}));
    EXPECT_EQ(n->servers().size(), 3);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LoggedLine &l) {
                                return l.level == LogLevel::warning && l.message.startsWith("Could not push server");
                            }),
              2);

    // The cloud deletion is tried and fails, yet "b" leaves the local list: three servers become
    // two.
    hooks->throwOnDelete = true;
    testing_support::await(n->removeServer("b"));
    EXPECT_EQ(hooks->deleted, QStringList({"b"}));
    EXPECT_EQ(n->servers().size(), 2);

    // Neither clearing nor the connection time stamp talks to the account.
    const auto pushes = hooks->pushed.size();
    testing_support::await(n->updateLastConnected("a"));
    testing_support::await(n->clearAll());
    EXPECT_EQ(hooks->pushed.size(), pushes);
    EXPECT_EQ(hooks->deleted.size(), 1);
    EXPECT_TRUE(n->servers().isEmpty());
}

TEST_F(ServersNotifierTest, TellsTheUserWhenAPasswordCouldNotBeStored)
{
    auto n = loaded();
    QSignalSpy spy(n.get(), &ServersNotifier::secretsNotStored);
    // The snackbar is a single shared instance. The spy records what is posted from here on, so
    // messages from earlier tests do not matter.
    QSignalSpy posted(VXSnackbar::instance(), &VXSnackbar::messagePosted);
    secrets->failing = true;
    secrets->failKind = SecureStoreError::Kind::unavailable;
    const SecretsOutcome o = testing_support::await(n->addServer(profile("a"), {.password = QString("pw")}));
    EXPECT_TRUE(o.storeUnavailable());
    ASSERT_EQ(spy.size(), 1);
    // The signal carries the server's id and a flag: true when the secure store is unavailable, as
    // here, and false when it refused, as in the second case below.
    EXPECT_EQ(spy.at(0).at(0).toString(), "a");
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(n->servers().size(), 1); // the profile itself is saved

    secrets->failKind = SecureStoreError::Kind::denied;
    testing_support::await(n->updateServer(profile("a"), {.keyPassphrase = QString("pp")}));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_FALSE(spy.at(1).at(1).toBool());

    // No secret given: nothing to report.
    testing_support::await(n->updateServer(profile("a"), {.password = QString("")}));
    EXPECT_EQ(spy.size(), 2);

    // The user sees why, as a warning that says which case it was.
    ASSERT_EQ(posted.size(), 2);
    EXPECT_EQ(posted.at(0).at(1).toString(), l10n::text("addServer_passwordStoreUnavailable"));
    EXPECT_EQ(posted.at(1).at(1).toString(), l10n::text("addServer_passwordNotStored"));
    EXPECT_EQ(posted.at(1).at(2).toInt(), VXSnackbar::Warning);
}

TEST_F(ServersNotifierTest, ConnectionStatesFollowTheListAndReplaceMessages)
{
    auto n = loaded();
    testing_support::await(n->addServer(profile("a"), {}));
    auto states = registry.get(serverConnectionStatesProvider);
    QSignalSpy spy(states.get(), &ServerConnectionStates::changed);

    // A state for an id outside the list is dropped without a signal, and asking for it gives the
    // default, disconnected.
    states->setConnectionState("unknown", ConnectionState::connected);
    EXPECT_TRUE(states->state().isEmpty());
    EXPECT_EQ(spy.size(), 0);
    EXPECT_EQ(states->stateOf("unknown"), ConnectionState::disconnected);

    states->setConnectionState("a", ConnectionState::error, QString("refused"));
    EXPECT_EQ(states->state().value("a").errorMessage, QString("refused"));
    // Setting a state without a message clears the old one, so "refused" does not linger on a
    // connected server.
    states->setConnectionState("a", ConnectionState::connected);
    EXPECT_EQ(states->state().value("a").connectionState, ConnectionState::connected);
    EXPECT_EQ(states->state().value("a").errorMessage, std::nullopt);
    EXPECT_EQ(states->state().value("a").server.id, "a");
    states->clearAll();
    EXPECT_TRUE(states->state().isEmpty());
    // One signal each for the error, the connection and the clearing; the unknown id added none.
    EXPECT_EQ(spy.size(), 3);
}

TEST_F(ServersNotifierTest, ServerByIdWaitsForTheListAndFollowsIt)
{
    testing_support::await(registry.get(serversRepositoryProvider)->saveServer(profile("a")));
    auto byId = registry.get(serverByIdProvider, QString("a"));
    // The lookup has to wait for the list: until that is loaded it reports loading, not "not
    // found".
    EXPECT_TRUE(byId->isLoading());
    const auto found = testing_support::await(byId->value());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "a");
    EXPECT_TRUE(byId->server().has_value()); // still held after handing it out
    // On a loaded list an unknown id ends in no value, and the wait still completes.
    EXPECT_EQ(testing_support::await(registry.get(serverByIdProvider, QString("zz"))->value()), std::nullopt);

    // The lookup object fetched earlier is not asked again. It must lose its server by following
    // the list.
    testing_support::await(registry.get(serversProvider)->removeServer("a"));
    EXPECT_FALSE(byId->server().has_value());
}
