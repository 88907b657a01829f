// The session state holder: start-up restore and every user flow, against a
// fake account service, with the real vault, client and sync services.
#include "features/auth/authnotifier.h"
#include "accountfixture.h"
#include "features/servers/serversnotifier.h"
#include "shared/encryption/cryptoprimitives.h"
#include "shell/compositionroot.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

namespace {

const QString alice = QStringLiteral("alice@example.com");
const QString password = QStringLiteral("correct horse battery staple");

// The identifier also serves as name and host, so "bobs" gives bobs.example.org and a test can
// find the profile again by one word. The current time as updatedAt makes it look freshly edited.
ServerModel profile(const QString &id)
{
    ServerModel s;
    s.id = id;
    s.name = id;
    s.host = id + QStringLiteral(".example.org");
    s.username = QStringLiteral("deploy");
    s.updatedAt = IsoDateTime::now();
    return s;
}

} // namespace

// Tests prepare the stores and the fake service first and then call started(), because the
// start-up restore reads them. Tokens, the last e-mail address and the sync queue live in
// `defaults`, the vault's keys in `vaultStore`.
class Auth : public AccountFixture
{
protected:
    // An account on the service whose vault opens with `pw`.
    void account(const QString &email, const QString &pw)
    {
        // The account's vault is created in a store of its own. Using the device's store would
        // leave keys behind there and make the device look as if it had signed in before.
        auto scratch = std::make_shared<MemorySecureStore>();
        EncryptionService other(scratch);
        const EncryptionSetupResult setup = await(other.initializeForNewUser(pw, email));
        // The service receives just the hash, the wrapped key and the salt, never the password.
        // Inserting an address that is already there replaces its account.
        service.accounts.insert(
            email, FakeAccountService::Account{email, setup.authHash, setup.encryptedSymmetricKey, setup.keySalt});
    }
    std::shared_ptr<AuthNotifier> started()
    {
        auto auth = registry.get(authProvider);
        // ready() finishes after the start-up restore including its first sync, so tests can check
        // the state straight away.
        await(auth->ready());
        return auth;
    }
    // A failed sign-in may already have stored tokens or opened the vault. This checks that
    // nothing of it is left: not in the state, not in the client's memory, not in either store.
    void expectSignedOutWith(const AuthNotifier &auth, const QString &error)
    {
        EXPECT_EQ(auth.status(), AuthStatus::unauthenticated);
        EXPECT_EQ(auth.state().error, std::optional<QString>(error));
        EXPECT_FALSE(auth.state().isLoading);
        EXPECT_FALSE(api()->hasAccessToken());
        EXPECT_FALSE(defaults->values.contains(ApiService::accessTokenKey));
        EXPECT_FALSE(vault()->isUnlocked());
        EXPECT_FALSE(vaultStore->values.contains(EncryptionService::symmetricKeyKey));
    }
};

TEST_F(Auth, StartUpWithoutSessionIsSignedOut)
{
    auto auth = started();
    EXPECT_EQ(auth->state(), AuthState::signedOut());
    EXPECT_FALSE(registry.get(isLoggedInProvider)->value());
    // Without stored tokens the start must not touch the network at all.
    EXPECT_TRUE(service.http.requests().isEmpty());
}

TEST_F(Auth, StartUpRestoresTheSessionAndSyncsIncrementally)
{
    storedSession();
    defaults->values.insert(SyncService::lastSyncAtKey, QStringLiteral("2024-05-01T09:00:00.000Z"));
    auto auth = started();
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    EXPECT_EQ(auth->state().email(), alice);
    EXPECT_FALSE(auth->state().isOffline);
    EXPECT_FALSE(auth->state().isSyncing);
    EXPECT_TRUE(registry.get(isLoggedInProvider)->value());
    ASSERT_EQ(service.requestsTo("/sync/servers").size(), 2);
    // The stored time of the last sync goes out as `since`, so only later changes are fetched.
    EXPECT_TRUE(service.requestsTo("/sync/servers")[0].target.contains("since=2024-05-01T09%3A00%3A00.000Z"));
    // The new sync time is the one the service sent, not the device's clock. A wrong local clock
    // can therefore not make the next sync miss changes.
    EXPECT_EQ(auth->state().lastSyncAt, QDateTime::fromString(service.timestamp, Qt::ISODateWithMs));
    EXPECT_TRUE(sync()->isPeriodicSyncActive());
}

TEST_F(Auth, StartUpWithoutVaultKeySignsOutLocally)
{
    storedSession();
    // The tokens remain valid, but without the vault key the synced data could not be decrypted.
    // The session is given up instead of being half restored.
    vaultStore->values.clear();
    auto auth = started();
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
    EXPECT_FALSE(defaults->values.contains(ApiService::accessTokenKey));
    EXPECT_FALSE(defaults->values.contains(ApiService::refreshTokenKey));
}

TEST_F(Auth, StartUpWithARejectedSessionSignsOut)
{
    storedSession();
    // With both sets empty the service rejects the access token and then the refresh token too.
    // One refresh attempt is made, and its refusal ends the session and removes the vault key as
    // well.
    service.accessTokens.clear();
    service.refreshTokens.clear();
    auto auth = started();
    EXPECT_EQ(auth->state(), AuthState::signedOut());
    EXPECT_FALSE(defaults->values.contains(ApiService::accessTokenKey));
    EXPECT_FALSE(vaultStore->values.contains(EncryptionService::symmetricKeyKey));
    EXPECT_EQ(service.count("/auth/refresh"), 1);
}

TEST_F(Auth, StartUpOfflineStaysSignedInWithoutSync)
{
    storedSession();
    // An unreachable service says nothing about the session, unlike a refusal. The user stays
    // signed in, and the periodic sync is started so that it can catch up later.
    service.down = true;
    auto auth = started();
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    EXPECT_TRUE(auth->state().isOffline);
    EXPECT_EQ(auth->state().email(), alice) << "the stored e-mail stands in for the user record";
    EXPECT_EQ(service.count("/sync/servers"), 0);
    EXPECT_TRUE(sync()->isPeriodicSyncActive());

    // Back online: refreshUser clears the flag.
    service.down = false;
    await(auth->refreshUser());
    EXPECT_FALSE(auth->state().isOffline);
}

TEST_F(Auth, LoginWithSpacesAndCapitalsSignsInTheSameAccount)
{
    account(alice, password);
    auto auth = started();
    // Created after start-up, so it counts only the single change from unauthenticated to
    // authenticated.
    QSignalSpy statuses(auth.get(), &AuthNotifier::statusChanged);
    // The address is trimmed and put in lower case before the hash is derived. The hash depends on
    // the address, so the text as typed would give a different hash and the service would refuse
    // it.
    EXPECT_TRUE(await(auth->login(QStringLiteral("  Alice@Example.COM "), password)));
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    EXPECT_EQ(auth->state().email(), alice);
    EXPECT_FALSE(auth->state().isLoading);
    EXPECT_FALSE(auth->state().error);
    EXPECT_TRUE(vault()->isUnlocked());
    EXPECT_EQ(defaults->values.value(ApiService::lastUserEmailKey), alice);
    EXPECT_EQ(service.requestsTo("/auth/login-e2ee").first().json().value("email").toString(), alice);
    EXPECT_EQ(service.count("/sync/servers"), 2) << "a full sync after signing in";
    EXPECT_FALSE(service.requestsTo("/sync/servers").first().target.contains("since"));
    EXPECT_TRUE(sync()->isPeriodicSyncActive());
    EXPECT_EQ(statuses.size(), 1) << "isLoading and syncing changes are not status changes";
}

TEST_F(Auth, FailedLoginsLeaveNoSession)
{
    account(alice, password);
    auto auth = started();
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The throttle follows this variable, which makes the remaining 2 seconds exact and lets the
    // test end the wait without sleeping.
    api()->setClock([&] { return now; });
    EXPECT_FALSE(await(auth->login(alice, QStringLiteral("wrong"))));
    expectSignedOutWith(*auth, QStringLiteral("Invalid email or password"));
    // Even the right password is refused during the wait, and the error shown is the throttle's.
    EXPECT_FALSE(await(auth->login(alice, password)));
    expectSignedOutWith(*auth, QStringLiteral("Too many attempts. Please wait 2 seconds."));
    now = now.addSecs(2);

    // A vault the password cannot open: the service accepted the hash, the blob is someone else's.
    const QString accepted = service.accounts[alice].authHash;
    account(alice, QStringLiteral("another password"));
    // Putting the first password's hash back lets the sign-in succeed at the service, while the
    // wrapped key still belongs to another password. The failure thus comes after tokens were
    // handed out, and they must be removed again.
    service.accounts[alice].authHash = accepted;
    EXPECT_FALSE(await(auth->login(alice, password)));
    expectSignedOutWith(*auth, QStringLiteral("Exception: Failed to unlock encryption vault"));
    EXPECT_EQ(service.count("/sync/servers"), 0);
}

TEST_F(Auth, OnlyTheExactResetTextStartsTheResetPath)
{
    account(alice, password);
    auto auth = started();
    // A hook that returns false leaves the request to the fake service; true means it has
    // answered. This one sends the reset code in lower case, which must be treated as an ordinary
    // error text.
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() != "/api/auth/login-e2ee") return false;
        respond.respondJson(409, {{"error", "e2ee_reset_required"}});
        return true;
    };
    EXPECT_FALSE(await(auth->login(alice, password)));
    expectSignedOutWith(*auth, QStringLiteral("e2ee_reset_required"));
    EXPECT_EQ(service.count("/auth/reset-login"), 0);

    service.hook = {};
    service.accounts[alice].resetRequired = true;
    service.accounts[alice].resetPassword = password;
    const QString oldWrapped = service.accounts[alice].wrappedKey;
    // This follows the 409 at once, without moving a clock, so a 409 must not count as a failed
    // attempt for the throttle.
    EXPECT_TRUE(await(auth->login(alice, password)));
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    const QJsonObject body = service.requestsTo("/auth/reset-login").first().json();
    // The reset call carries the password itself along with the new hash, unlike a normal sign-in,
    // which sends only the hash.
    EXPECT_EQ(body.value("password").toString(), password);
    EXPECT_EQ(body.value("auth_hash").toString(), await(vault()->getAuthHash(password, alice)));
    EXPECT_NE(service.accounts[alice].wrappedKey, oldWrapped) << "a new vault";
    EXPECT_TRUE(vault()->isUnlocked());
    EXPECT_EQ(defaults->values.value(ApiService::lastUserEmailKey), alice);
}

TEST_F(Auth, AnotherAccountRemovesLocalServersBeforeTheFirstSync)
{
    account(alice, password);
    // The last user differs from the one signing in, so the profile, its password and the queued
    // delete below belong to somebody else.
    defaults->values.insert(ApiService::lastUserEmailKey, QStringLiteral("bob@example.com"));
    await(repository()->saveServerWithPassword(profile("bobs"), {.password = QStringLiteral("bob-pw")}));
    defaults->values.insert(SyncService::pendingOperationsKey, QStringLiteral(R"([{"type":"delete","serverId":"x"}])"));
    auto auth = started();
    ASSERT_TRUE(await(auth->login(alice, password)));
    // The clean-up has to come before the first sync. In the other order Bob's profile would be
    // uploaded to Alice's account, and his queued delete would be sent there.
    EXPECT_TRUE(repository()->getAllServers().isEmpty());
    EXPECT_FALSE(await(keychain()->getPassword("bobs")));
    EXPECT_FALSE(service.servers.contains("bobs")) << "never pushed into the new account";
    EXPECT_EQ(service.count("/sync/delete"), 0);
    EXPECT_EQ(await(sync()->getPendingOperationsCount()), 0);
}

TEST_F(Auth, TheSameAccountKeepsLocalServers)
{
    account(alice, password);
    // The addresses are compared without regard to case, so this is the same user. The local
    // profile stays and is uploaded by the first sync.
    defaults->values.insert(ApiService::lastUserEmailKey, QStringLiteral("ALICE@example.com"));
    await(repository()->saveServer(profile("mine")));
    auto auth = started();
    ASSERT_TRUE(await(auth->login(alice, password)));
    EXPECT_TRUE(repository()->getServer("mine"));
    EXPECT_TRUE(service.servers.contains("mine"));
}

TEST_F(Auth, RegisterRecoveryKeyAndRecover)
{
    auto auth = started();
    ASSERT_TRUE(await(auth->registerAccount(QStringLiteral(" Alice@example.com"), QStringLiteral("  "), password)));
    // A name made only of spaces is sent as null, not as blank text.
    EXPECT_TRUE(service.requestsTo("/auth/register-e2ee").first().json().value("name").isNull());
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    const std::optional<QString> recoveryKey = await(auth->setupRecoveryKey(password));
    ASSERT_TRUE(recoveryKey);
    // The length includes the hyphens; they are for reading only, as the typed form further down
    // shows.
    EXPECT_EQ(recoveryKey->size(), 39);
    // What the service received cannot open what it keeps.
    const FakeAccountService::Account stored = service.accounts[alice];
    EXPECT_EQ(stored.recoveryHash, EncryptionService::computeRecoveryKeyHash(*recoveryKey));
    // The hash is tried as the key of the wrapped vault key. AES-GCM authenticates what it
    // decrypts, so a wrong key raises CryptoError instead of returning garbage.
    EXPECT_THROW(VaultCrypto::aesGcmOpen(QByteArray::fromBase64(stored.recoveryHash.toLatin1()),
                                         QByteArray::fromBase64(stored.recoveryWrapped.toLatin1()), {}),
                 CryptoError);

    await(auth->logout());
    EXPECT_EQ(auth->state(), AuthState::signedOut());
    EXPECT_FALSE(await(auth->setupRecoveryKey(password))) << "locked vault";

    // A freshly generated key has the right form but belongs to no account, so the service refuses
    // it. The vault must not stay open after that.
    EXPECT_FALSE(
        await(auth->recoverWithKey(alice, QStringLiteral("new password"), EncryptionService::generateRecoveryKey())));
    EXPECT_EQ(auth->state().error, std::optional<QString>("Invalid recovery key"));
    EXPECT_FALSE(vault()->isUnlocked());

    // Users may type the key in lower case and without hyphens. It is normalised before hashing,
    // otherwise the hash would not match the stored one.
    QString typed = recoveryKey->toLower();
    typed.remove(QLatin1Char('-'));
    ASSERT_TRUE(await(auth->recoverWithKey(alice, QStringLiteral("new password"), typed)));
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    EXPECT_EQ(service.accounts[alice].authHash, await(vault()->getAuthHash(QStringLiteral("new password"), alice)));

    // The new password opens the vault the service holds.
    await(auth->logout());
    EXPECT_TRUE(await(auth->login(alice, QStringLiteral("new password"))));
}

TEST_F(Auth, RecoveryKeySetUpProvesTheCurrentPassword)
{
    account(alice, password);
    auto auth = started();
    ASSERT_TRUE(await(auth->login(alice, password)));
    const QString authHash = service.accounts[alice].authHash;

    // A mistyped password never reaches the service.
    EXPECT_FALSE(await(auth->setupRecoveryKey(QStringLiteral("not it"))));
    EXPECT_EQ(service.count("/auth/setup-recovery-key"), 0);
    EXPECT_TRUE(service.accounts[alice].recoveryHash.isEmpty());

    ASSERT_TRUE(await(auth->setupRecoveryKey(password)));
    ASSERT_EQ(service.count("/auth/setup-recovery-key"), 1);
    EXPECT_EQ(service.requestsTo("/auth/setup-recovery-key").first().json().value("current_auth_hash").toString(),
              authHash);
    EXPECT_FALSE(service.accounts[alice].recoveryHash.isEmpty());

    // The service refuses the proof: no key is shown.
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() != "/api/auth/setup-recovery-key") return false;
        respond.respondJson(403, {{"error", "Invalid password"}});
        return true;
    };
    EXPECT_FALSE(await(auth->setupRecoveryKey(password)));
    // A refused proof fails only this action; it does not end the session, even with status 403.
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
}

TEST_F(Auth, RegistrationFailureShowsTheServiceText)
{
    account(alice, password);
    auto auth = started();
    // Registration prepares a new vault before the service answers. When the address is taken,
    // that vault has to be closed again.
    EXPECT_FALSE(await(auth->registerAccount(alice, std::nullopt, password)));
    EXPECT_EQ(auth->state().error, std::optional<QString>("Email already registered"));
    EXPECT_EQ(auth->status(), AuthStatus::unauthenticated);
    EXPECT_FALSE(vault()->isUnlocked());
}

TEST_F(Auth, WrongCurrentPasswordChangesNothing)
{
    account(alice, password);
    auto auth = started();
    ASSERT_TRUE(await(auth->login(alice, password)));
    // A copy of the whole store, so the comparisons below notice any key that was added, removed
    // or rewritten.
    const auto storedBefore = vaultStore->values;
    const QString hashBefore = service.accounts[alice].authHash;

    // A wrong current password is found out locally. It is reported through the return value
    // alone, with no error in the state and no request sent.
    EXPECT_FALSE(await(auth->changePassword(QStringLiteral("not it"), QStringLiteral("new password"))));
    EXPECT_FALSE(auth->state().error);
    EXPECT_FALSE(auth->state().isLoading);
    EXPECT_EQ(vaultStore->values, storedBefore);
    EXPECT_EQ(service.count("/auth/update-e2ee-keys"), 0);

    // The service refuses the new keys: the device keeps the old password too.
    service.hook = [](const FakeRequest &r, const FakeResponder &respond) {
        if (r.path() != "/api/auth/update-e2ee-keys") return false;
        respond.respondJson(500, {{"error", "Try again later"}});
        return true;
    };
    EXPECT_FALSE(await(auth->changePassword(password, QStringLiteral("new password"))));
    EXPECT_EQ(auth->state().error, std::optional<QString>("Try again later"));
    EXPECT_EQ(auth->status(), AuthStatus::authenticated);
    // The device keeps its old keys until the service has accepted the new ones. If it wrote them
    // first, a refusal would leave the device and the service with different passwords.
    EXPECT_EQ(vaultStore->values, storedBefore);

    service.hook = {};
    EXPECT_TRUE(await(auth->changePassword(password, QStringLiteral("new password"))));
    // The old password's auth hash goes along as proof.
    EXPECT_EQ(service.requestsTo("/auth/update-e2ee-keys").last().json().value("current_auth_hash").toString(),
              hashBefore);
    EXPECT_NE(service.accounts[alice].authHash, hashBefore);
    // The device and the service must hold the same wrapped key, or the next sign-in would fetch a
    // vault key that the new password does not open.
    EXPECT_EQ(service.accounts[alice].wrappedKey, vaultStore->values.value(EncryptionService::encryptedSymKeyKey));
    EXPECT_TRUE(await(vault()->verifyPassword(QStringLiteral("new password"), alice)));
}

TEST_F(Auth, PasswordResetRequestAlwaysSucceeds)
{
    auto auth = started();
    service.down = true;
    // The result is true even when the request could not be delivered, so it does not prove that a
    // message was sent.
    EXPECT_TRUE(await(auth->requestPasswordReset(QStringLiteral("nobody@example.com"))));
    service.down = false;
    EXPECT_TRUE(await(auth->requestPasswordReset(QStringLiteral(" Nobody@Example.com"))));
    EXPECT_EQ(service.requestsTo("/email/forgot-password").last().json().value("email").toString(),
              QStringLiteral("nobody@example.com"));
}

TEST_F(Auth, LogoutRemovesEverythingLocal)
{
    storedSession();
    auto auth = started();
    await(repository()->saveServerWithPassword(profile("s"), {.password = QStringLiteral("pw")}));
    // A queue that survived the sign-out would be sent with the next user's session.
    defaults->values.insert(SyncService::pendingOperationsKey, QStringLiteral(R"([{"type":"delete","serverId":"x"}])"));
    await(auth->logout());
    EXPECT_EQ(auth->state(), AuthState::signedOut());
    EXPECT_TRUE(repository()->getAllServers().isEmpty());
    EXPECT_FALSE(await(keychain()->getPassword("s")));
    EXPECT_FALSE(defaults->values.contains(SyncService::pendingOperationsKey));
    EXPECT_FALSE(defaults->values.contains(ApiService::refreshTokenKey));
    EXPECT_FALSE(vault()->isUnlocked());
    EXPECT_FALSE(sync()->isPeriodicSyncActive());
    // The refresh token still reached the service, so the request went out before the local tokens
    // were deleted.
    EXPECT_EQ(service.requestsTo("/auth/logout").last().json().value("refresh_token").toString(),
              QStringLiteral("stored-refresh"));
    EXPECT_FALSE(registry.get(isLoggedInProvider)->value());
}

TEST_F(Auth, SyncNowReportsOfflineBothWays)
{
    storedSession();
    auto auth = started();
    service.down = true;
    // The failure comes back as a result, not as an exception. The syncing flag is cleared on this
    // path as well, otherwise the screens would show a sync that never ends.
    const SyncResult down = await(auth->syncNow());
    EXPECT_FALSE(down.success);
    EXPECT_TRUE(auth->state().isOffline);
    EXPECT_FALSE(auth->state().isSyncing);
    service.down = false;
    EXPECT_TRUE(await(auth->syncNow()).success);
    EXPECT_FALSE(auth->state().isOffline);
}

TEST_F(Auth, AnyChangeRemovesAShownError)
{
    account(alice, password);
    auto auth = started();
    await(auth->login(alice, QStringLiteral("wrong")));
    ASSERT_TRUE(auth->state().error);
    auth->clearError();
    EXPECT_FALSE(auth->state().error);

    // This may be refused by the throttle instead of the service, since the first failure was only
    // just recorded. Either way an error is shown, which is all the next step needs.
    await(auth->login(alice, QStringLiteral("wrong")));
    ASSERT_TRUE(auth->state().error);
    await(auth->syncNow()); // refused (signed out), but still a state change
    EXPECT_FALSE(auth->state().error);
}

TEST(AuthStateRecord, CopyRule)
{
    AuthState s;
    s.error = QStringLiteral("boom");
    s.user = QJsonObject{{"email", "a@example.com"}};
    s.pendingOperations = 3;
    // The error is the one field that copyWith() does not carry over: it survives only if the
    // change sets it again. User and pending count are kept.
    const AuthState kept = s.copyWith(AuthStateChange().isSyncing(true));
    EXPECT_FALSE(kept.error);
    EXPECT_EQ(kept.user, s.user);
    EXPECT_EQ(kept.pendingOperations, 3);
    EXPECT_TRUE(kept.isSyncing);
    // Passing nullopt for the user clears it, which is different from leaving the user out of the
    // change as above.
    const AuthState cleared = s.copyWith(AuthStateChange().user(std::nullopt).error(QStringLiteral("x")));
    EXPECT_FALSE(cleared.user);
    EXPECT_EQ(cleared.error, std::optional<QString>("x"));
    EXPECT_EQ(cleared.status, AuthStatus::unknown);
}

TEST_F(Auth, ScreensReadTheStateFromQml)
{
    account(alice, password);
    auto auth = started();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    // These are bindings, not one-time reads. The values checked after each sign-in show that the
    // state object notifies QML of its changes.
    component.setData("import QtQml\nimport Varnex\nQtObject {\n"
                      "  property string status: Auth.state.status\n"
                      "  property bool signedIn: Auth.state.authenticated\n"
                      "  property string email: Auth.state.email\n"
                      "  property string error: Auth.state.error\n"
                      "}\n",
                      QUrl());
    // The caller owns what create() returns. Declared after the engine, the object is destroyed
    // before it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("status").toString(), QStringLiteral("unauthenticated"));
    QDateTime now = QDateTime::currentDateTimeUtc();
    api()->setClock([&] { return now; });
    await(auth->login(alice, QStringLiteral("wrong")));
    EXPECT_EQ(object->property("error").toString(), QStringLiteral("Invalid email or password"));
    // Ends the 2 s wait that the wrong password caused; otherwise the next sign-in would be
    // refused.
    now = now.addSecs(2);
    EXPECT_TRUE(await(auth->login(alice, password)));
    EXPECT_TRUE(object->property("signedIn").toBool());
    EXPECT_EQ(object->property("email").toString(), alice);
}
