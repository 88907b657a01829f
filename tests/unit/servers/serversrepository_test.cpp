// ServersRepository over a real box store file and an in-memory secure store.
#include "base/store/box.h"
#include "core/servers/serversrepository.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

namespace {

// The id is fixed by hand so that the secure store keys can be spelled out in the tests. The host
// is derived from it, which keeps profiles distinguishable.
ServerModel profile(const QString &id, const QString &name = "srv")
{
    ServerModel s = ServerModel::create(name, "host-" + id, 22, "user", Protocol::sftp, AuthMethod::password);
    s.id = id;
    return s;
}

// Keeps the order of the list, so comparing the result checks positions as well as membership.
QStringList ids(const QList<ServerModel> &servers)
{
    QStringList out;
    for (const auto &s : servers) out << s.id;
    return out;
}

class ServersRepositoryTest : public RegistryTest
{
protected:
    std::shared_ptr<ServersRepository> repo() { return registry.get(serversRepositoryProvider); }
    // The box the repository writes to. Tests use it to see the raw stored value and to plant
    // values the repository itself would not write.
    std::shared_ptr<Box> box() { return store->openBox("servers"); }
};

} // namespace

TEST_F(ServersRepositoryTest, EmptyWhenNothingIsStored)
{
    EXPECT_TRUE(repo()->getAllServers().isEmpty());
    EXPECT_FALSE(repo()->getServer("x").has_value());
}

TEST_F(ServersRepositoryTest, SavingKeepsPositionsAndAppendsNewIds)
{
    auto r = repo();
    testing_support::await(r->saveServer(profile("a")));
    testing_support::await(r->saveServer(profile("b")));
    testing_support::await(r->saveServer(profile("c")));
    // An id that is already stored is replaced in place: "b" stays second under its new name,
    // while "d" goes to the end.
    testing_support::await(r->saveServer(profile("b", "renamed")));
    testing_support::await(r->saveServer(profile("d")));
    EXPECT_EQ(ids(r->getAllServers()), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(r->getServer("b")->name, "renamed");

    // The list is one JSON text under "servers_list", readable after reopening the store.
    store->flush().waitForFinished();
    // A second store over the same folder sees what is in the files, not what the first one holds
    // in memory.
    BoxStore reopened(dir.path());
    const QVariant stored = reopened.openBox("servers")->get("servers_list");
    ASSERT_EQ(stored.typeId(), QMetaType::QString);
    EXPECT_EQ(ids(ServerModel::listFromJson(stored.toString().toUtf8())), QStringList({"a", "b", "c", "d"}));
}

TEST_F(ServersRepositoryTest, SecretsGoToTheSecureStoreNeverIntoTheBox)
{
    auto r = repo();
    const SecretsOutcome outcome = testing_support::await(
        r->saveServerWithPassword(profile("a"), {.password = QString("pw-1"), .keyPassphrase = QString("pp-1")}));
    EXPECT_FALSE(outcome.anyNotStored());
    // The key is built from the server's id, and the passphrase uses the same key with "_keypass"
    // added. Changing this form would orphan secrets that are already stored.
    EXPECT_EQ(secrets->values.value("varnex_server_a"), "pw-1");
    EXPECT_EQ(secrets->values.value("varnex_server_a_keypass"), "pp-1");
    EXPECT_FALSE(box()->get("servers_list").toString().contains("pw-1"));
    EXPECT_FALSE(box()->get("servers_list").toString().contains("pp-1"));
}

TEST_F(ServersRepositoryTest, EmptyOrAbsentSecretsKeepTheStoredOnes)
{
    auto r = repo();
    testing_support::await(
        r->saveServerWithPassword(profile("a"), {.password = QString("old"), .keyPassphrase = QString("phrase")}));
    struct Case
    {
        std::optional<QString> password, passphrase;
        QString expectPassword, expectPassphrase;
    };
    // The rows run in order against one store and build on each other: the third changes the
    // password to "new", which the fourth still expects while it replaces the passphrase. Empty
    // text and no value both mean "keep".
    const Case cases[] = {
        {QString(""), QString(""), "old", "phrase"},
        {std::nullopt, std::nullopt, "old", "phrase"},
        {QString("new"), std::nullopt, "new", "phrase"},
        {std::nullopt, QString("p2"), "new", "p2"},
    };
    for (const Case &c : cases) {
        const SecretsOutcome o = testing_support::await(
            r->saveServerWithPassword(profile("a"), {.password = c.password, .keyPassphrase = c.passphrase}));
        // The outcome has an entry for the password just when a non-empty one was given, so a
        // caller can tell "not asked" from "stored" and "failed".
        EXPECT_EQ(o.password.has_value(), c.password && !c.password->isEmpty());
        EXPECT_EQ(secrets->values.value("varnex_server_a"), c.expectPassword);
        EXPECT_EQ(secrets->values.value("varnex_server_a_keypass"), c.expectPassphrase);
    }
}

TEST_F(ServersRepositoryTest, SecureStoreFailuresDoNotStopTheProfileButAreReported)
{
    secrets->failing = true;
    secrets->failKind = SecureStoreError::Kind::unavailable;
    const SecretsOutcome o =
        testing_support::await(repo()->saveServerWithPassword(profile("a"), {.password = QString("s3cr3t-value")}));
    EXPECT_TRUE(o.anyNotStored());
    EXPECT_TRUE(o.storeUnavailable());
    EXPECT_EQ(ids(repo()->getAllServers()), QStringList({"a"}));
    // Makes the next line meaningful: the failure was logged, and the log does not contain the
    // password.
    EXPECT_FALSE(lines.empty());
    EXPECT_FALSE(loggedContaining("s3cr3t-value"));

    testing_support::await(repo()->deleteServer("a")); // the failing deletes are swallowed
    EXPECT_TRUE(repo()->getAllServers().isEmpty());
}

TEST_F(ServersRepositoryTest, DeleteRemovesSecretsAndEveryProfileWithThatId)
{
    auto r = repo();
    testing_support::await(
        r->saveServerWithPassword(profile("a"), {.password = QString("pw"), .keyPassphrase = QString("pp")}));
    testing_support::await(r->saveServer(profile("b")));
    // A list written by an older build may hold an id twice.
    QList<ServerModel> twice = r->getAllServers();
    // The copy goes to the end under the same id, so a deletion that stopped at the first match
    // would leave "dup" behind.
    twice.append(profile("a", "dup"));
    // The list is written past the repository, since saving through it would replace the entry
    // with that id instead of adding a second. Box and text are passed as parameters, which are
    // copied into the coroutine's frame, so the body does not depend on the temporary closure.
    testing_support::await([](std::shared_ptr<Box> b, QByteArray t) -> QCoro::Task<void> {
        b->put("servers_list", QString::fromUtf8(t));
        co_return;
    }(box(), ServerModel::listToJson(twice)));
    testing_support::await(r->deleteServer("a"));
    EXPECT_EQ(ids(r->getAllServers()), QStringList({"b"}));
    // Both secrets go with the profile; a server added later under the same id must not inherit
    // them.
    EXPECT_FALSE(secrets->values.contains("varnex_server_a"));
    EXPECT_FALSE(secrets->values.contains("varnex_server_a_keypass"));
}

TEST_F(ServersRepositoryTest, UpdateLastConnectedSetsBothTimesOrDoesNothing)
{
    auto r = repo();
    ServerModel s = profile("a");
    s.updatedAt = IsoDateTime::parse("2020-01-01T00:00:00Z");
    testing_support::await(r->saveServer(s));
    // Taken before the call as a lower bound for the new stamp. The comparison allows equality, as
    // both readings can fall on the same tick.
    const IsoDateTime before = IsoDateTime::now();
    testing_support::await(r->updateLastConnected("a"));
    const ServerModel after = *r->getServer("a");
    ASSERT_TRUE(after.lastConnected);
    EXPECT_GE(after.lastConnected->microsecondsSinceEpoch(), before.microsecondsSinceEpoch());
    // The two times come from one clock reading. Two separate readings could differ by
    // microseconds.
    EXPECT_EQ(after.updatedAt, after.lastConnected);

    // The raw stored value is compared, so even a rewrite that altered no more than a time stamp
    // would be noticed.
    const QVariant listBefore = box()->get("servers_list");
    testing_support::await(r->updateLastConnected("unknown"));
    EXPECT_EQ(box()->get("servers_list"), listBefore);
}

TEST_F(ServersRepositoryTest, ClearAllDeletesEverySecretAndTheList)
{
    auto r = repo();
    // One server has just a password, the other just a passphrase, so clearing must cover both
    // kinds of key and cope with the one that is absent.
    testing_support::await(r->saveServerWithPassword(profile("a"), {.password = QString("1")}));
    testing_support::await(r->saveServerWithPassword(profile("b"), {.keyPassphrase = QString("2")}));
    testing_support::await(r->clearAll());
    EXPECT_TRUE(secrets->values.isEmpty());
    // The key itself is gone, which is more than an empty list being stored under it.
    EXPECT_FALSE(box()->containsKey("servers_list"));
}

TEST_F(ServersRepositoryTest, AnUnreadableListIsKeptAsideOnceAndSurvivesTheNextSave)
{
    // Well-formed JSON with an authentication method the model does not know. Reading throws for
    // the whole list, and the repository answers with an empty one.
    const QString unreadable = R"([{"id":"1","name":"Web","protocol":"sftp","host":"h","port":22,)"
                               R"("username":"u","authMethod":"certificate"}])";
    testing_support::await([](std::shared_ptr<Box> b, QString t) -> QCoro::Task<void> {
        b->put("servers_list", t);
        co_return;
    }(box(), unreadable));

    auto r = repo();
    EXPECT_TRUE(r->getAllServers().isEmpty());
    EXPECT_TRUE(r->getAllServers().isEmpty()); // read twice: still one backup
    QStringList backups;
    // The backup is found by its prefix, since the rest of the key is not fixed here.
    for (const QString &k : box()->keys())
        if (k.startsWith("servers_list_unreadable_")) backups << k;
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(box()->get(backups.first()).toString(), unreadable);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LoggedLine &l) {
        return l.level == LogLevel::error && l.message.contains(QStringLiteral("could not be read"));
    }));

    // The critical moment: this save overwrites "servers_list" with the new profile alone, so the
    // old text survives just because it was copied aside before.
    testing_support::await(r->saveServer(profile("new")));
    EXPECT_EQ(ids(r->getAllServers()), QStringList({"new"}));
    EXPECT_EQ(box()->get(backups.first()).toString(), unreadable);
}

TEST_F(ServersRepositoryTest, AStoredValueThatIsNotATextReadsAsEmpty)
{
    testing_support::await([](std::shared_ptr<Box> b) -> QCoro::Task<void> {
        // A list of numbers in place of the JSON text. It is treated like unreadable text: no
        // servers are returned, and the value is kept aside under one backup key.
        b->put("servers_list", QVariantList{1, 2});
        co_return;
    }(box()));
    EXPECT_TRUE(repo()->getAllServers().isEmpty());
    const QStringList keys = box()->keys();
    EXPECT_EQ(std::count_if(keys.begin(), keys.end(),
                            [](const QString &k) { return k.startsWith("servers_list_unreadable_"); }),
              1);
}
