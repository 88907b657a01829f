// The server sync: conversions both ways, the merge, a whole run against a
// fake account service, the pending-operation queue and the refusals.
#include "accountfixture.h"
#include "features/auth/serverconversion.h"
#include "shell/compositionroot.h"

#include <QJsonDocument>

namespace {

// A complete profile with fixed values. It has no change time unless one is given, but it does
// have a creation time, so a test that needs a profile without times must reset that as well.
ServerModel profile(const QString &id, const QString &host, std::optional<IsoDateTime> updatedAt = std::nullopt)
{
    ServerModel s;
    s.id = id;
    s.name = QStringLiteral("Server ") + id;
    s.host = host;
    s.port = 22;
    s.username = QStringLiteral("deploy");
    // 14 November 2023, 22:13:20 UTC, earlier than the change times used in the tests.
    s.createdAt = IsoDateTime::fromMicroseconds(1'700'000'000'000'000, true);
    s.updatedAt = updatedAt;
    return s;
}

IsoDateTime at(qint64 us) { return IsoDateTime::fromMicroseconds(us, true); }

// Wraps a profile as a fetched one without secrets, which is enough for the merge.
RemoteServer remoteOf(ServerModel s) { return RemoteServer{std::move(s), {}}; }

// Keeps the order of the list, so comparing the result checks the order as well as the contents.
QStringList idsOf(const QList<ServerModel> &servers)
{
    QStringList ids;
    for (const auto &s : servers) ids << s.id;
    return ids;
}

} // namespace

using SyncConversion = AccountFixture;

// Without a blob the fields are read directly from the object. Absent or unknown values fall back
// to defaults, while most wrong JSON types end in an exception.
TEST_F(SyncConversion, FetchedObjectsWithoutEncryptedData)
{
    // Never unlocked in this test, which works because none of the objects carries encrypted data.
    auto locked = vault();
    // Ports may be numbers or numeric text; "abc" gives the default 22. 65558 is 65536 + 22, so
    // cutting it to 16 bits would silently yield port 22, and 0 is expected instead. Unknown words
    // fall back too: "scp" to SFTP and "certificate" to password.
    const struct
    {
        const char *json;
        // Each row checks only the fields it is about. An ASSERT in such a function leaves just
        // that function, not the test.
        std::function<void(const ServerModel &)> check;
    } cases[] = {
        {R"({"uuid":"a","auth_method":"private_key","host":"h"})",
         [](const ServerModel &s) {
             EXPECT_EQ(s.authMethod, AuthMethod::privateKey);
             EXPECT_EQ(s.protocol, Protocol::sftp);
             EXPECT_EQ(s.port, 22);
             EXPECT_EQ(s.name, QStringLiteral("Unknown"));
             EXPECT_EQ(s.connectionTimeout, 30);
             EXPECT_TRUE(s.autoReconnect);
             EXPECT_FALSE(s.isFavorite);
             // An empty and a null QString compare equal, so this accepts either.
             EXPECT_EQ(s.username, QString());
         }},
        {R"({"uuid":"a","port":"2222"})", [](const ServerModel &s) { EXPECT_EQ(s.port, 2222); }},
        {R"({"uuid":"a","port":"abc"})", [](const ServerModel &s) { EXPECT_EQ(s.port, 22); }},
        {R"({"uuid":"a","port":2121.0})", [](const ServerModel &s) { EXPECT_EQ(s.port, 2121); }},
        // No port can be this: 0, which the server session refuses (never wrapped to another port).
        {R"({"uuid":"a","port":65558})", [](const ServerModel &s) { EXPECT_EQ(s.port, 0); }},
        {R"({"uuid":"a","port":"-1"})", [](const ServerModel &s) { EXPECT_EQ(s.port, 0); }},
        {R"({"uuid":"a","protocol":"FTPS"})", [](const ServerModel &s) { EXPECT_EQ(s.protocol, Protocol::ftps); }},
        {R"({"uuid":"a","protocol":"scp"})", [](const ServerModel &s) { EXPECT_EQ(s.protocol, Protocol::sftp); }},
        {R"({"uuid":"a","auth_method":"KeyboardInteractive"})",
         [](const ServerModel &s) { EXPECT_EQ(s.authMethod, AuthMethod::keyboardInteractive); }},
        {R"({"uuid":"a","auth_method":"keyboard_interactive"})",
         [](const ServerModel &s) { EXPECT_EQ(s.authMethod, AuthMethod::keyboardInteractive); }},
        {R"({"uuid":"a","auth_method":"PrivateKey"})",
         [](const ServerModel &s) { EXPECT_EQ(s.authMethod, AuthMethod::privateKey); }},
        {R"({"uuid":"a","auth_method":"certificate"})",
         [](const ServerModel &s) { EXPECT_EQ(s.authMethod, AuthMethod::password); }},
        {R"({"uuid":"a","is_favorite":1})", [](const ServerModel &s) { EXPECT_TRUE(s.isFavorite); }},
        {R"({"uuid":"a","is_favorite":"yes"})", [](const ServerModel &s) { EXPECT_FALSE(s.isFavorite); }},
        {R"({"id":"legacy","updated_at":"not a date","created_at":"2024-05-01T10:00:00.123456Z"})",
         [](const ServerModel &s) {
             // The object has no "uuid", so its "id" is used.
             EXPECT_EQ(s.id, QStringLiteral("legacy"));
             // Unreadable date text is dropped without failing the object, whereas a number in the
             // same field throws, as shown further down.
             EXPECT_FALSE(s.updatedAt);
             ASSERT_TRUE(s.createdAt);
             // All six decimals survive; rounding to milliseconds would leave 123000.
             EXPECT_EQ(s.createdAt->microsecondsSinceEpoch() % 1'000'000, 123456);
         }},
        {R"({"uuid":"a","connection_timeout":90,"auto_reconnect":false,"notes":"n","private_key_path":"/k"})",
         [](const ServerModel &s) {
             EXPECT_EQ(s.connectionTimeout, 90);
             EXPECT_FALSE(s.autoReconnect);
             EXPECT_EQ(s.notes, std::optional<QString>(QStringLiteral("n")));
             EXPECT_EQ(s.privateKeyPath, std::optional<QString>(QStringLiteral("/k")));
             // A fetched key path does not imply a passphrase; that stays unset.
             EXPECT_FALSE(s.privateKeyPassphrase);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto remote = ServerConversion::fromCloudObject(QJsonDocument::fromJson(c.json).object(), *locked);
        ASSERT_TRUE(remote);
        c.check(remote->server);
    }
    // An object without any id is skipped with an empty result, not an exception, so it cannot
    // stop the others.
    EXPECT_FALSE(ServerConversion::fromCloudObject(QJsonObject{{"name", "no id"}}, *locked));
    // Here the JSON type itself is wrong, which counts as a broken answer. "is_favorite" is more
    // lenient: the text "yes" above simply reads as false.
    for (const char *wrong : {R"({"uuid":"a","host":7})", R"({"uuid":"a","name":true})",
                              R"({"uuid":"a","auto_reconnect":"no"})", R"({"uuid":"a","updated_at":5})"}) {
        EXPECT_THROW(ServerConversion::fromCloudObject(QJsonDocument::fromJson(wrong).object(), *locked),
                     SyncFormatError)
            << wrong;
    }
}

// Follows one profile to its cloud form and back, then opens the same blob under the wrong id and
// with a locked vault.
TEST_F(SyncConversion, SecretsTravelOnlyInsideTheBlob)
{
    signedIn();
    ServerModel s = profile(QStringLiteral("7d9f2c1e-1"), QStringLiteral("files.example.org"));
    s.notes = QStringLiteral("rack 4");
    // Written without a zone and with a single microsecond, so the way out must add the "Z" and
    // the way back must not round.
    s.lastConnected = IsoDateTime::parse(QStringLiteral("2024-05-01T12:00:00.000001"));
    const ServerSecrets secrets{QStringLiteral("s3cret-pw"), QStringLiteral("key-phrase")};
    // The blob holds the connection fields together with the secrets, so the cloud object can
    // leave out both.
    const QString blob = vault()->encryptServerData(ServerConversion::secretObject(s, secrets));
    const QJsonObject cloud = ServerConversion::cloudObject(s, blob);
    // Searching the whole serialized text finds a leak under whatever key it appears.
    const QByteArray text = QJsonDocument(cloud).toJson(QJsonDocument::Compact);
    for (const char *secret : {"s3cret-pw", "key-phrase", "files.example.org", "rack 4", "deploy"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    EXPECT_FALSE(cloud.contains("host"));
    // Protocol and sign-in method stay readable beside the blob.
    EXPECT_EQ(cloud.value("protocol").toString(), QStringLiteral("sftp"));
    EXPECT_EQ(cloud.value("auth_method").toString(), QStringLiteral("password"));
    EXPECT_TRUE(cloud.value("last_connected").toString().endsWith(QLatin1Char('Z'))) << "times travel in UTC";

    const auto back = ServerConversion::fromCloudObject(cloud, *vault());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->server.host, QStringLiteral("files.example.org"));
    EXPECT_EQ(back->server.notes, s.notes);
    // Compared as instants, because the returned time is in UTC while the original had no zone.
    EXPECT_EQ(back->server.lastConnected->microsecondsSinceEpoch(), s.lastConnected->microsecondsSinceEpoch());
    EXPECT_EQ(back->secrets.password, secrets.password);
    EXPECT_EQ(back->secrets.keyPassphrase, secrets.keyPassphrase);

    // Without a blob the connection fields (never the secrets) go in the clear.
    const QJsonObject plain = ServerConversion::cloudObject(s, std::nullopt);
    EXPECT_EQ(plain.value("host").toString(), QStringLiteral("files.example.org"));
    // isNull() is false for a missing key, so the field must be present with an explicit null.
    EXPECT_TRUE(plain.value("encrypted_data").isNull());
    EXPECT_FALSE(QJsonDocument(plain).toJson().contains("s3cret-pw"));

    // Moved to another profile, or read with a locked vault: skipped.
    QJsonObject moved = cloud;
    // The blob opens only under the id it was encrypted for, so copying it into another profile
    // makes decryption fail.
    moved.insert("uuid", "someone-else");
    // Has to exist before the call whose log line it should catch.
    DebugLines debug;
    EXPECT_FALSE(ServerConversion::fromCloudObject(moved, *vault()));
    EXPECT_TRUE(debug.contains(QStringLiteral("[Sync] cannot decrypt server someone-else: EncryptionException: "
                                              "Failed to decrypt server data")));
    await(vault()->lock());
    // The same object was readable a moment ago; with the vault locked the result is empty and
    // nothing is thrown.
    EXPECT_FALSE(ServerConversion::fromCloudObject(cloud, *vault()));
}

// The newer change time wins and a tie keeps the local copy. A remote copy without a time loses, a
// local one without a time is replaced, and so is a local profile with an empty host, however new
// it is.
TEST(SyncMerge, ByChangeTime)
{
    // 1 May 2024, 10:00:00 UTC, in microseconds.
    const qint64 t = 1'714'557'600'000'000;
    // Has neither a change time nor, after the reset, a creation time, so nothing speaks for the
    // local copy.
    ServerModel noTime = profile("n", "h");
    noTime.createdAt.reset();
    // Five seconds newer than its remote copy, and still replaced because the host is missing.
    ServerModel emptyHost = profile("e", "", at(t + 5'000'000));
    // t + 1 is a single microsecond later, so comparing by milliseconds would turn "newer" and
    // "older" into ties.
    const QList<ServerModel> local{profile("equal", "local", at(t)),
                                   profile("older", "local", at(t)),
                                   profile("newer", "local", at(t + 1)),
                                   noTime,
                                   emptyHost,
                                   profile("remote-no-time", "local", at(t))};
    ServerModel remoteNoTime = profile("remote-no-time", "remote");
    remoteNoTime.createdAt.reset();
    const QList<RemoteServer> remote{
        remoteOf(profile("added-1", "remote", at(t))),
        remoteOf(profile("equal", "remote", at(t))),
        remoteOf(profile("older", "remote", at(t + 1))),
        remoteOf(profile("newer", "remote", at(t))),
        remoteOf(profile("n", "remote", at(t))),
        remoteOf(profile("e", "remote", at(t))),
        remoteOf(remoteNoTime),
        remoteOf(profile("added-2", "remote", at(t))),
    };
    const MergeResult merged = ServerConversion::merge(local, remote);
    // Local profiles keep their places, and unknown remote ones follow in the order received:
    // "added-1" comes first in the remote list but seventh here.
    EXPECT_EQ(idsOf(merged.servers),
              (QStringList{"equal", "older", "newer", "n", "e", "remote-no-time", "added-1", "added-2"}));
    const QHash<QString, QString> expectedHost{{"equal", "local"},    {"older", "remote"},  {"newer", "local"},
                                               {"n", "remote"},       {"e", "remote"},      {"remote-no-time", "local"},
                                               {"added-1", "remote"}, {"added-2", "remote"}};
    // The host names the side each profile was taken from.
    for (const ServerModel &s : merged.servers) EXPECT_EQ(s.host, expectedHost.value(s.id)) << s.id.toStdString();
    // Holds the replaced and the added profiles. The three kept ones are absent, so their local
    // secrets can stay as they are.
    EXPECT_EQ(merged.takenFromRemote, (QSet<QString>{"older", "n", "e", "added-1", "added-2"}));
}

using SyncRun = AccountFixture;

// Each step removes one obstacle, so the next refusal shows. At the first call all of them apply,
// and the missing session is the one reported.
TEST_F(SyncRun, RefusalsInOrderSendNothing)
{
    auto s = sync();
    bool online = false;
    // Reads the variable at each call, so changing it later brings the service online.
    s->setOnlineTest([&]() -> QCoro::Task<bool> { co_return online; });
    EXPECT_EQ(await(s->syncServers()).errorCode, std::optional(SyncErrorCode::notLoggedIn));
    storedSession();
    await(api()->loadTokens());
    EXPECT_EQ(await(s->syncServers()).errorCode, std::optional(SyncErrorCode::vaultLocked));
    // With session and vault in place, only the connection is left to refuse the run.
    ASSERT_TRUE(await(vault()->restoreFromStorage()));
    const SyncResult offline = await(s->syncServers());
    EXPECT_EQ(offline.errorCode, std::optional(SyncErrorCode::offline));
    EXPECT_TRUE(offline.offline);
    EXPECT_FALSE(offline.success);
    EXPECT_TRUE(service.http.requests().isEmpty());

    // A run in progress refuses a second one at once.
    online = true;
    // Keeps the first fetch unanswered, which holds the run open for as long as the test needs.
    // Once it is set, the hook lets later requests through.
    std::optional<FakeResponder> held;
    service.hook = [&](const FakeRequest &r, const FakeResponder &respond) {
        if (r.method != "GET" || held) return false;
        held = respond;
        return true;
    };
    auto first = s->syncServers();
    // The run has really sent its fetch by now, so the second call meets a run in progress.
    ASSERT_TRUE(testing_support::waitUntil([&] { return held.has_value(); }));
    const SyncResult second = await(s->syncServers());
    EXPECT_EQ(second.errorCode, std::optional(SyncErrorCode::alreadyRunning));
    // Answers the held fetch with an empty list, after which the first run can finish.
    held->respondJson(200, {{"data", QJsonArray{}}});
    EXPECT_TRUE(await(std::move(first)).success);
    EXPECT_FALSE(s->isRunning());
}

// Covers the whole path: fetch, decrypt, merge, store profiles and secrets locally, push the
// merged list, remember the time.
TEST_F(SyncRun, PullsMergesSavesAndPushesEverything)
{
    signedIn();
    auto s = sync();
    // Local: one profile with a password. Remote: another device's profile, encrypted.
    ServerModel mine = profile("mine", "mine.example.org", at(1'714'557'600'000'000));
    await(repository()->saveServerWithPassword(mine, {.password = QStringLiteral("pw-mine")}));
    ServerModel theirs = profile("theirs", "theirs.example.org", at(1'714'557'600'000'000));
    theirs.authMethod = AuthMethod::privateKey;
    // Stored as another device would have sent it: encrypted under the same vault, with both
    // secrets inside the blob.
    service.servers.insert(
        "theirs",
        ServerConversion::cloudObject(theirs, vault()->encryptServerData(ServerConversion::secretObject(
                                                  theirs, {QStringLiteral("pw-theirs"), QStringLiteral("phrase")}))));
    service.timestamp = QStringLiteral("2024-05-01T10:00:05.500Z");
    // The time of an earlier run, which should go out as the "since" value of the fetch.
    defaults->values.insert(SyncService::lastSyncAtKey, QStringLiteral("2024-05-01T09:00:00.000Z"));

    const SyncResult result = await(s->syncServers(true));
    ASSERT_TRUE(result.success) << result.message.value_or(QString()).toStdString();
    // The colons must be percent-encoded, as "%3A", for the value to arrive as expected.
    EXPECT_EQ(service.requestsTo("/sync/servers").first().target,
              "/api/sync/servers?since=2024-05-01T09%3A00%3A00.000Z");
    EXPECT_EQ(service.count("/sync/servers"), 2) << "one fetch and one push";

    const QList<ServerModel> saved = repository()->getAllServers();
    EXPECT_EQ(idsOf(saved), (QStringList{QStringLiteral("mine"), QStringLiteral("theirs")}));
    EXPECT_EQ(saved[1].host, QStringLiteral("theirs.example.org"));
    EXPECT_EQ(saved[1].authMethod, AuthMethod::privateKey);
    // Fetched secrets go into the keychain, apart from the profile.
    EXPECT_EQ(await(keychain()->getPassword("theirs")), std::optional<QString>("pw-theirs"));
    EXPECT_EQ(await(keychain()->getKeyPassphrase("theirs")), std::optional<QString>("phrase"));

    const QJsonArray pushed = service.requestsTo("/sync/servers").last().json().value("servers").toArray();
    // The push contains the whole merged list, including the profile that was just fetched.
    ASSERT_EQ(pushed.size(), 2);
    const QJsonObject pushedMine = pushed[0].toObject();
    EXPECT_EQ(pushedMine.value("uuid").toString(), QStringLiteral("mine"));
    EXPECT_FALSE(QJsonDocument(pushedMine).toJson().contains("pw-mine"));
    // The password was read from the keychain and travels inside the blob, which opens only with
    // the id "mine".
    EXPECT_EQ(
        vault()->decryptServerData(pushedMine.value("encrypted_data").toString(), "mine").value("password").toString(),
        QStringLiteral("pw-mine"));

    ASSERT_TRUE(result.syncedAt);
    // The time comes from the service's answer and not from the local clock, so a wrong clock on
    // the device does not shift the next "since".
    EXPECT_EQ(*result.syncedAt, QDateTime::fromString("2024-05-01T10:00:05.500Z", Qt::ISODateWithMs));
    EXPECT_EQ(await(s->getLastSyncTime()), result.syncedAt);
}

TEST_F(SyncRun, OlderRemoteCopyNeverOverwritesNewerLocalSecrets)
{
    signedIn();
    const qint64 t = 1'714'557'600'000'000;
    // Newer than the service's copy by one microsecond, so the merge keeps it.
    await(repository()->saveServerWithPassword(profile("s", "new.example.org", at(t + 1)),
                                               {.password = QStringLiteral("new-pw")}));
    const ServerModel stale = profile("s", "old.example.org", at(t));
    service.servers.insert(
        "s", ServerConversion::cloudObject(stale, vault()->encryptServerData(ServerConversion::secretObject(
                                                      stale, {QStringLiteral("old-pw"), std::nullopt}))));
    ASSERT_TRUE(await(sync()->syncServers()).success);
    EXPECT_EQ(repository()->getServer("s")->host, QStringLiteral("new.example.org"));
    // Secrets follow the merge. Storing every fetched password would have put "old-pw" here while
    // the profile kept its new host.
    EXPECT_EQ(await(keychain()->getPassword("s")), std::optional<QString>("new-pw"));
}

// Per-entry problems leave the run successful, whereas a failed push or a lost connection makes
// the whole run fail.
TEST_F(SyncRun, DeletedElsewhereRejectedAndFailures)
{
    signedIn();
    await(repository()->saveServer(profile("gone", "a.example.org")));
    await(repository()->saveServer(profile("bad", "b.example.org")));
    // Marks the profile as deleted on another device, which must remove the local copy too.
    service.tombstones.insert("gone");
    // The service refuses one entry and accepts the request as a whole. The refusal is only
    // logged, and the profile stays in the local list.
    service.pushErrors = QJsonArray{QJsonObject{{"uuid", "bad"}, {"error", "Entry too large"}}};
    DebugLines debug;
    ASSERT_TRUE(await(sync()->syncServers()).success);
    EXPECT_EQ(idsOf(repository()->getAllServers()), (QStringList{"bad"}));
    EXPECT_TRUE(debug.contains(QStringLiteral("[Sync] server bad rejected: Entry too large")));

    // A failure after the local save keeps the merged result; only transport failures are "offline".
    service.pushErrors = {};
    service.servers.insert("new", ServerConversion::cloudObject(profile("new", "n.example.org"), std::nullopt));
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        // The fetch still works and only the push fails, so the failure comes after the merged
        // list has been stored.
        if (r.method != "POST") return false;
        respond.respondJson(500, {{"error", "Database is busy"}});
        return true;
    };
    const SyncResult failed = await(sync()->syncServers());
    EXPECT_FALSE(failed.success);
    // The service answered, so this is not an offline case, and its text becomes the message.
    EXPECT_FALSE(failed.offline);
    EXPECT_EQ(failed.message, std::optional<QString>("Database is busy"));
    EXPECT_TRUE(repository()->getServer("new"));
    // A failed run must release the running flag, or each later sync would be refused as already
    // running.
    EXPECT_FALSE(sync()->isRunning());

    service.hook = {};
    service.down = true;
    const SyncResult down = await(sync()->syncServers());
    EXPECT_FALSE(down.success);
    EXPECT_TRUE(down.offline);
    EXPECT_TRUE(down.message->startsWith("No connection to the server: "));
}

// One malformed object stops the run before anything is stored or pushed, unlike an object that
// merely cannot be decrypted, which is skipped.
TEST_F(SyncRun, WrongTypeFailsTheWholeRun)
{
    signedIn();
    service.servers.insert("x", QJsonObject{{"uuid", "x"}, {"host", 42}});
    const SyncResult result = await(sync()->syncServers());
    EXPECT_FALSE(result.success);
    EXPECT_TRUE(repository()->getAllServers().isEmpty());
    // The single request is the fetch.
    EXPECT_EQ(service.count("/sync/servers"), 1) << "nothing pushed";
}

TEST_F(SyncRun, ChangesThatCannotBeSentAreQueuedOnePerServerAndReplayedFirst)
{
    signedIn();
    bool online = false;
    sync()->setOnlineTest([&]() -> QCoro::Task<bool> { co_return online; });
    const ServerModel s = profile("q", "q.example.org");
    await(repository()->saveServer(s));

    // Returns false because nothing was sent, although the change is kept for later.
    EXPECT_FALSE(await(sync()->pushServer(s)));
    EXPECT_EQ(await(sync()->getPendingOperationsCount()), 1);
    // Replaces the waiting push of the same server, since sending that first would be pointless
    // work.
    EXPECT_FALSE(await(sync()->deleteServerFromCloud("q")));
    EXPECT_FALSE(await(sync()->pushServer(profile("other", "o.example.org"))));
    EXPECT_TRUE(service.http.requests().isEmpty());

    // The queue lives in the secure store: a restart finds it.
    const QJsonArray stored =
        QJsonDocument::fromJson(defaults->values.value(SyncService::pendingOperationsKey).toUtf8()).array();
    // Three calls but two entries: the deletion took the place of the push for "q".
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject().value("type").toString(), QStringLiteral("delete"));
    EXPECT_EQ(stored[0].toObject().value("serverId").toString(), QStringLiteral("q"));
    // A deletion needs only the id.
    EXPECT_TRUE(stored[0].toObject().value("serverData").isNull());
    EXPECT_TRUE(IsoDateTime::parse(stored[0].toObject().value("createdAt").toString()));
    // A push keeps the profile in its cloud form, with "uuid" as the key.
    EXPECT_EQ(stored[1].toObject().value("serverData").toObject().value("uuid").toString(), QStringLiteral("other"));

    online = true;
    // Stands in for the next start of the program: a new service over the same stores, which knows
    // of the queue only what was saved.
    SyncService restarted(api(), vault(), repository(), keychain(),
                          registry.get(secureStoreProvider, SecureStoreGroups::defaultGroup));
    restarted.setOnlineTest([&]() -> QCoro::Task<bool> { co_return true; });
    await(repository()->deleteServer("q"));
    ASSERT_TRUE(await(restarted.syncServers()).success);
    const QList<FakeRequest> &requests = service.http.requests();
    // The replayed deletion, the replayed push, the fetch and the final push.
    ASSERT_GE(requests.size(), 4);
    EXPECT_EQ(requests[0].path(), "/api/sync/delete");
    EXPECT_EQ(requests[1].path(), "/api/sync/servers");
    EXPECT_EQ(requests[1].method, "POST");
    // Replaying first lets the fetch already reflect the waiting changes; otherwise "q" could come
    // back from the service.
    EXPECT_EQ(requests[2].method, "GET") << "the fetch comes after the replay";
    EXPECT_EQ(await(restarted.getPendingOperationsCount()), 0);
    EXPECT_TRUE(service.tombstones.contains("q"));
}

// Offline changes are queued, but changes without a session or with a locked vault are refused and
// not kept, as the count of zero shows.
TEST_F(SyncRun, SingleChangesNeedASession)
{
    auto s = sync();
    s->setOnlineTest([]() -> QCoro::Task<bool> { co_return true; });
    EXPECT_FALSE(await(s->pushServer(profile("a", "h"))));
    EXPECT_FALSE(await(s->deleteServerFromCloud("a")));
    storedSession();
    await(api()->loadTokens());
    EXPECT_FALSE(await(s->pushServer(profile("a", "h")))) << "locked vault";
    EXPECT_EQ(await(s->getPendingOperationsCount()), 0);
    // Only the id is sent, so there is nothing to encrypt.
    EXPECT_TRUE(await(s->deleteServerFromCloud("a"))) << "a delete needs no vault";
    // Unlocking is what the push was missing; the same kind of call now succeeds.
    ASSERT_TRUE(await(vault()->restoreFromStorage()));
    EXPECT_TRUE(await(s->pushServer(profile("b", "h"))));
    EXPECT_EQ(service.servers.value("b").value("uuid").toString(), QStringLiteral("b"));
}

// Damaged stored text must not stop the sync: a missing value, an object in place of the array and
// invalid JSON all give an empty queue.
TEST(PendingQueue, ReadingIsLenient)
{
    const IsoDateTime now = IsoDateTime::now();
    EXPECT_TRUE(PendingQueue::parse(std::nullopt, now).isEmpty());
    EXPECT_TRUE(PendingQueue::parse(QStringLiteral("{\"type\":\"push\"}"), now).isEmpty());
    EXPECT_TRUE(PendingQueue::parse(QStringLiteral("not json"), now).isEmpty());
    const auto queue =
        PendingQueue::parse(QStringLiteral(R"([{"type":"rename","serverId":"a","createdAt":"never"}])"), now);
    ASSERT_EQ(queue.size(), 1);
    // An unknown type is read as a push, and the unreadable time becomes the one passed in, so the
    // entry survives.
    EXPECT_EQ(queue[0].type, SyncOperationType::push);
    EXPECT_EQ(queue[0].createdAt, now);
    EXPECT_FALSE(queue[0].serverData);

    // Each call returns a new queue. Push a, push b, delete a leaves [push b, delete a]: the old
    // entry for "a" goes and the new one joins the end.
    auto q = PendingQueue::enqueue({}, {SyncOperationType::push, "a", QJsonObject{}, now});
    q = PendingQueue::enqueue(q, {SyncOperationType::push, "b", QJsonObject{}, now});
    q = PendingQueue::enqueue(q, {SyncOperationType::del, "a", std::nullopt, now});
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q[0].serverId, QStringLiteral("b"));
    EXPECT_EQ(q[1].type, SyncOperationType::del);
    // The current time goes through text and back, so serializing must not lose any of its
    // precision.
    EXPECT_EQ(PendingQueue::parse(PendingQueue::serialize(q), now), q);
}

TEST_F(SyncRun, PeriodicSyncRunsUntilStopped)
{
    signedIn();
    auto s = sync();
    // Lets a "minute" last 20 ms, so the one-minute interval below fires quickly.
    s->setMinuteLength(std::chrono::milliseconds(20));
    int finished = 0;
    // Adds one for each successful run, so failed runs do not count. The lambda writes to a local
    // variable and has no context object, so the periodic sync must be stopped before the test
    // ends.
    QObject::connect(s.get(), &SyncService::periodicSyncFinished, [&](bool ok) { finished += ok; });
    s->startPeriodicSync(1);
    // Two runs prove that the timer repeats instead of firing once.
    ASSERT_TRUE(testing_support::waitUntil([&] { return finished >= 2; }));
    s->stopPeriodicSync();
    EXPECT_FALSE(s->isPeriodicSyncActive());
    const int after = service.count("/sync/servers");
    // Five intervals at this speed, enough for a timer that is still active to show.
    testing_support::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(service.count("/sync/servers"), after);
    // An interval of zero starts nothing.
    s->startPeriodicSync(0);
    EXPECT_FALSE(s->isPeriodicSyncActive());
}

// No online test is injected, so the service's own check runs against the fixture's address.
TEST_F(SyncRun, OnlineTestOfLoopbackNeedsNoLookup) { EXPECT_TRUE(await(sync()->isOnline())); }

TEST_F(SyncRun, AHostThatDoesNotResolveIsOffline)
{
    // Set before anything asks for the account client, so the client is built with this address.
    // The ".invalid" ending is reserved and never resolves.
    registry.set(accountServiceConfigProvider, std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(
                                                   QStringLiteral("https://accounts.invalid/api"))));
    signedIn();
    EXPECT_FALSE(await(sync()->isOnline()));
    const SyncResult result = await(sync()->syncServers());
    // Session and vault are in order, so the refusal comes from the connection alone.
    EXPECT_EQ(result.errorCode, std::optional(SyncErrorCode::offline));
    EXPECT_TRUE(result.offline);
}
