// Two devices (own registries, box stores and keyring entries) against the
// real account service on a free loopback port with a temporary SQLite file:
// registration, profile sync with its password, deletion, password change,
// recovery, what the service's database holds, and working offline.
#include "accountdaemon.h"
#include "base/logging/logger.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainsecurestore.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversrepository.h"
#include "features/auth/accountserviceconfig.h"
#include "features/auth/apiservice.h"
#include "features/auth/authnotifier.h"
#include "features/auth/syncservice.h"
#include "features/servers/serversnotifier.h"
#include "shared/encryption/cryptoprimitives.h"
#include "shared/encryption/encryptionservice.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using testing_support::await;
using testing_support::waitUntil;

namespace {

const QString email = QStringLiteral("erin@example.org");
const QString firstPassword = QStringLiteral("first pass phrase 1");
const QString secondPassword = QStringLiteral("second pass phrase 2");
const QString thirdPassword = QStringLiteral("third pass phrase 3");
const QString serverHost = QStringLiteral("files.internal.example");
const QString serverSecret = QStringLiteral("srv-secret-4711");

// One installation: its own registry, box store and keyring entries.
class Device
{
public:
    Device(const QString &name, const QString &url)
    {
        m_boxes = std::make_shared<BoxStore>(m_dir.path());
        m_registry.set(boxStoreProvider, m_boxes);
        for (const QString &group :
             {SecureStoreGroups::defaultGroup, SecureStoreGroups::encryption, SecureStoreGroups::credentials}) {
            m_registry.set(secureStoreProvider, group,
                           std::shared_ptr<SecureStore>(std::make_shared<KeychainSecureStore>(name + '.' + group)));
        }
        m_registry.set(accountServiceConfigProvider,
                       std::make_shared<AccountServiceConfig>(AccountServiceConfig::fromText(url)));
        m_registry.set(loggerProvider, std::make_shared<Logger>(LogLevel::error));
    }
    ~Device()
    {
        use();
        m_registry.clear();
        ServiceRegistry::setInstance(nullptr);
        m_boxes->flush().waitForFinished();
    }

    // Code that looks things up globally sees this device.
    void use() { ServiceRegistry::setInstance(&m_registry); }

    std::shared_ptr<AuthNotifier> auth()
    {
        use();
        auto auth = m_registry.get(authProvider);
        await(auth->ready());
        return auth;
    }
    std::shared_ptr<ServersNotifier> servers()
    {
        use();
        if (!m_servers) m_servers = m_registry.get(serversProvider);
        await(m_servers->list());
        return m_servers;
    }
    QList<ServerModel> savedServers()
    {
        use();
        return m_registry.get(serversRepositoryProvider)->getAllServers();
    }
    std::optional<QString> password(const QString &id)
    {
        use();
        return await(m_registry.get(keychainServiceProvider)->getPassword(id));
    }
    std::shared_ptr<ApiService> api()
    {
        use();
        return m_registry.get(apiServiceProvider);
    }
    std::shared_ptr<SyncService> sync()
    {
        use();
        return m_registry.get(syncServiceProvider);
    }

private:
    QTemporaryDir m_dir;
    ServiceRegistry m_registry;
    std::shared_ptr<BoxStore> m_boxes;
    std::shared_ptr<ServersNotifier> m_servers;
};

ServerModel newProfile(const QString &name, const QString &host)
{
    ServerModel s =
        ServerModel::create(name, host, 2222, QStringLiteral("deploy"), Protocol::sftp, AuthMethod::password);
    s.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return s;
}

bool hasServer(const QList<ServerModel> &servers, const QString &id)
{
    return std::any_of(servers.cbegin(), servers.cend(), [&](const ServerModel &s) { return s.id == id; });
}

} // namespace

TEST(AccountEndToEnd, TwoDevicesOneVault)
{
    ASSERT_TRUE(QFile::exists(AccountDaemon::binary()))
        << "varnex-accountd is not built: " << AccountDaemon::binary().toStdString();
    AccountDaemon daemon;
    ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();

    Device a(QStringLiteral("deviceA"), daemon.url());
    Device b(QStringLiteral("deviceB"), daemon.url());

    // Register on A, add a profile with a password: it is pushed at once.
    auto authA = a.auth();
    ASSERT_EQ(authA->status(), AuthStatus::unauthenticated);
    ASSERT_TRUE(await(authA->registerAccount(email, QStringLiteral("Erin"), firstPassword)))
        << authA->state().errorText().toStdString();
    const std::optional<QString> recoveryKey = await(authA->setupRecoveryKey(firstPassword));
    ASSERT_TRUE(recoveryKey);

    // A stolen access token alone can neither set a new password nor a new recovery key.
    {
        const auto statusOf = [](QCoro::Task<void> &&task) {
            try {
                await(std::move(task));
                return 200;
            } catch (const ApiException &e) {
                return e.statusCode();
            }
        };
        a.use();
        auto vault = ServiceRegistry::instance().get(encryptionServiceProvider);
        const QString wrongProof = await(vault->getAuthHash(QStringLiteral("a guess"), email));
        const QString attackerHash = await(vault->getAuthHash(QStringLiteral("attacker"), email));
        EXPECT_EQ(statusOf(a.api()->updateE2EEKeys(attackerHash, vault->encryptVaultKeyWithRecoveryKey(*recoveryKey),
                                                   QString())),
                  403);
        EXPECT_EQ(statusOf(a.api()->updateE2EEKeys(attackerHash, vault->encryptVaultKeyWithRecoveryKey(*recoveryKey),
                                                   wrongProof)),
                  403);
        const QString attackerKey = EncryptionService::generateRecoveryKey();
        EXPECT_EQ(
            statusOf(a.api()->setupRecoveryKey(vault->encryptVaultKeyWithRecoveryKey(attackerKey),
                                               EncryptionService::computeRecoveryKeyHash(attackerKey), wrongProof)),
            403);
        EXPECT_EQ(authA->status(), AuthStatus::authenticated) << "a refused proof is no reason to sign out";

        // What the service hands to anyone who has the verifier cannot be opened with the verifier.
        const QString verifier = EncryptionService::computeRecoveryKeyHash(*recoveryKey);
        const QJsonObject answer = await(a.api()->getRecoveryVaultKey(email, verifier));
        const QByteArray wrapped = QByteArray::fromBase64(
            answer.value("data").toObject().value("recovery_encrypted_vault_key").toString().toLatin1());
        ASSERT_EQ(wrapped.size(), 60);
        EXPECT_THROW(VaultCrypto::aesGcmOpen(QByteArray::fromBase64(verifier.toLatin1()), wrapped, {}), CryptoError);
    }
    const ServerModel profile = newProfile(QStringLiteral("Build box"), serverHost);
    await(a.servers()->addServer(profile, {.password = serverSecret}));
    const SyncResult firstSync = await(authA->syncNow());
    ASSERT_TRUE(firstSync.success) << firstSync.message.value_or(QString()).toStdString();
    EXPECT_EQ(authA->state().pendingOperations, 0);

    // Sign in on B: the profile arrives with its password.
    auto authB = b.auth();
    ASSERT_TRUE(await(authB->login(email, firstPassword))) << authB->state().errorText().toStdString();
    ASSERT_TRUE(hasServer(b.savedServers(), profile.id));
    const ServerModel received = b.savedServers().first();
    EXPECT_EQ(received.host, serverHost);
    EXPECT_EQ(received.port, 2222);
    EXPECT_EQ(received.username, QStringLiteral("deploy"));
    EXPECT_EQ(b.password(profile.id), std::optional<QString>(serverSecret));

    // What the service keeps: no password, host, auth hash or vault key in the clear.
    {
        a.use();
        const QString authHash =
            await(ServiceRegistry::instance().get(encryptionServiceProvider)->getAuthHash(firstPassword, email));
        const QString recoveryHash = EncryptionService::computeRecoveryKeyHash(*recoveryKey);
        const QByteArray stored = daemon.storedBytes();
        ASSERT_FALSE(stored.isEmpty());
        EXPECT_TRUE(stored.contains(profile.id.toUtf8())) << "the check reads the right file";
        for (const QByteArray &clear :
             {serverSecret.toUtf8(), serverHost.toUtf8(), firstPassword.toUtf8(), authHash.toUtf8(),
              QByteArray::fromBase64(authHash.toLatin1()), recoveryHash.toUtf8(), recoveryKey->toUtf8()})
            EXPECT_FALSE(stored.contains(clear)) << clear.toStdString();
    }

    // Delete on A; B's next sync deletes it too.
    await(a.servers()->removeServer(profile.id));
    ASSERT_TRUE(await(authB->syncNow()).success);
    EXPECT_FALSE(hasServer(b.savedServers(), profile.id));
    EXPECT_FALSE(b.password(profile.id));

    // Change the password on A; B signs in with the new one only.
    ASSERT_TRUE(await(authA->changePassword(firstPassword, secondPassword)))
        << authA->state().errorText().toStdString();
    await(authB->logout());
    EXPECT_FALSE(await(authB->login(email, firstPassword)));
    // The failed attempt slows the next one down by 2 s; let that time pass on B's clock.
    b.api()->setClock([] { return QDateTime::currentDateTimeUtc().addSecs(10); });
    ASSERT_TRUE(await(authB->login(email, secondPassword))) << authB->state().errorText().toStdString();

    // Recover on B with the recovery key typed loosely; A then signs in with the newest password.
    await(authB->logout());
    QString typed = recoveryKey->toLower();
    typed.remove(QLatin1Char('-'));
    ASSERT_TRUE(await(authB->recoverWithKey(email, thirdPassword, typed))) << authB->state().errorText().toStdString();
    await(authA->logout());
    ASSERT_TRUE(await(authA->login(email, thirdPassword))) << authA->state().errorText().toStdString();

    // The service goes away: A keeps working, queues its change and reports offline.
    daemon.stop();
    const ServerModel offlineProfile =
        newProfile(QStringLiteral("Made offline"), QStringLiteral("offline.internal.example"));
    await(a.servers()->addServer(offlineProfile, {.password = QStringLiteral("offline-secret")}));
    EXPECT_EQ(await(a.sync()->getPendingOperationsCount()), 1);
    const SyncResult down = await(authA->syncNow());
    EXPECT_FALSE(down.success);
    EXPECT_TRUE(down.offline);
    EXPECT_TRUE(authA->state().isOffline);
    EXPECT_EQ(authA->state().pendingOperations, 1);
    EXPECT_EQ(authA->status(), AuthStatus::authenticated);

    // Back again: the queued change is replayed and reaches B.
    ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();
    const SyncResult up = await(authA->syncNow());
    ASSERT_TRUE(up.success) << up.message.value_or(QString()).toStdString();
    EXPECT_FALSE(authA->state().isOffline);
    EXPECT_EQ(authA->state().pendingOperations, 0);
    ASSERT_TRUE(await(authB->syncNow()).success);
    EXPECT_TRUE(hasServer(b.savedServers(), offlineProfile.id));
    EXPECT_EQ(b.password(offlineProfile.id), std::optional<QString>(QStringLiteral("offline-secret")));
}
