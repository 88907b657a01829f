// The vault's behaviour over an in-memory secure store: what is stored when,
// what survives a restart, and the failures callers rely on.
#include "memorysecurestore.h"
#include "shared/services/encryption/encryptionexception.h"
#include "shared/services/encryption/encryptionservice.h"
#include "awaittask.h"
#include "testsupport.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using testing_support::awaitTask;

namespace {

const QString email = QStringLiteral("alice@example.com");
const QString password = QStringLiteral("correct horse battery staple");

struct Vault : ::testing::Test
{
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // A second service over the same store plays the next start of the application.
    std::unique_ptr<EncryptionService> restarted() { return std::make_unique<EncryptionService>(store); }
    QString stored(const QString &key) const { return store->values.value(key); }
};

QJsonObject sample(const QString &uuid)
{
    return QJsonObject{{QStringLiteral("uuid"), uuid},
                       {QStringLiteral("host"), QStringLiteral("files.example.org")},
                       {QStringLiteral("password"), QStringLiteral("s3cret")}};
}

} // namespace

TEST_F(Vault, NewUserStoresWrappedKeySaltAndUnlockedKey)
{
    EncryptionService vault(store);
    const EncryptionSetupResult first =
        awaitTask(vault.initializeForNewUser(password, QStringLiteral("Alice@Example.com")));
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_EQ(first.encryptedSymmetricKey.size(), 80);
    EXPECT_EQ(first.authHash.size(), 44);
    EXPECT_EQ(first.authHash, QStringLiteral("oLzh7LXdjvMXmpBPeJ0D+0KApdBXujPEDdDNWW8QjPg="));
    EXPECT_EQ(first.keySalt, QStringLiteral("YWxpY2VAZXhhbXBsZS5jb20="));
    EXPECT_EQ(stored(EncryptionService::encryptedSymKeyKey), first.encryptedSymmetricKey);
    EXPECT_EQ(stored(EncryptionService::keySaltKey), first.keySalt);
    EXPECT_EQ(QByteArray::fromBase64(stored(EncryptionService::symmetricKeyKey).toLatin1()).size(), 32);
    EXPECT_EQ(awaitTask(vault.getAuthHash(password, email)), first.authHash);

    const QString firstKey = stored(EncryptionService::symmetricKeyKey);
    const EncryptionSetupResult second = awaitTask(vault.initializeForNewUser(password, email));
    EXPECT_EQ(second.authHash, first.authHash);
    EXPECT_NE(second.encryptedSymmetricKey, first.encryptedSymmetricKey);
    EXPECT_NE(stored(EncryptionService::symmetricKeyKey), firstKey);
}

TEST_F(Vault, UnlockOpensABlobMadeByAnotherImplementation)
{
    // Wrapped by Python's cryptography under the "enc" key of alice@example.com / our password,
    // vault key = bytes 0x20..0x3f; the server blob carries its UUID as associated data.
    const QString wrapped =
        QStringLiteral("AAECAwQFBgcICQoLj/w4QWBs1W1u94nsvzG2dj8coirKiRvxzza6eKz9kFcukJ0e/vhFn6U3tj5kT03w");
    const QString serverBlob = QStringLiteral(
        "AAECAwQFBgcICQoLJ3Ao0iNRydaezq3/QEE9DXZd2VRaIYslFD3jl4Ox+6gB7iINKy901dpLysj96QaTWmaeinhp1ePPUWnaC9gbzii353/"
        "Yss6+cU20AzgKiOLoT/uQ+j8hKAiteH+hJIoMCLDSEZK+6vwH6DIG/4g=");
    const QString uuid = QStringLiteral("7d9f2c1e-0000-4000-8000-000000000001");

    EncryptionService vault(store);
    ASSERT_TRUE(awaitTask(vault.unlock(password, QStringLiteral("ALICE@example.com"), wrapped)));
    EXPECT_EQ(stored(EncryptionService::encryptedSymKeyKey), wrapped);
    EXPECT_EQ(stored(EncryptionService::keySaltKey), QStringLiteral("YWxpY2VAZXhhbXBsZS5jb20="));
    QByteArray expected;
    for (int b = 0x20; b < 0x40; ++b) expected.append(char(b));
    EXPECT_EQ(QByteArray::fromBase64(stored(EncryptionService::symmetricKeyKey).toLatin1()), expected);

    const QJsonObject data = vault.decryptServerData(serverBlob, uuid);
    EXPECT_EQ(data.value(QStringLiteral("password")).toString(), QStringLiteral("s3cret"));
    EXPECT_EQ(data.value(QStringLiteral("host")).toString(), QStringLiteral("files.example.org"));

    // Moved to another profile, the blob no longer opens.
    try {
        vault.decryptServerData(serverBlob, QStringLiteral("7d9f2c1e-0000-4000-8000-000000000002"));
        FAIL() << "decrypted under the wrong UUID";
    } catch (const EncryptionException &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("EncryptionException: Failed to decrypt server data: message authentication failed")))
            << e.what();
    }
}

TEST_F(Vault, UnlockFromStoreAfterRestartAndWrongPassword)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    awaitTask(vault.lock());
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_FALSE(store->values.contains(EncryptionService::symmetricKeyKey));

    auto next = restarted();
    EXPECT_FALSE(awaitTask(next->restoreFromStorage()));
    const auto before = store->values;
    const int writes = store->writes;
    EXPECT_FALSE(awaitTask(next->unlock(QStringLiteral("wrong password"), email, std::nullopt)));
    EXPECT_FALSE(next->isUnlocked());
    EXPECT_EQ(store->values, before);
    EXPECT_EQ(store->writes, writes);

    ASSERT_TRUE(awaitTask(next->unlock(password, email, std::nullopt)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, UnlockWithoutAnyWrappedKeyGivesFalse)
{
    EncryptionService vault(store);
    EXPECT_FALSE(awaitTask(vault.unlock(password, email, std::nullopt)));
    EXPECT_FALSE(awaitTask(vault.unlock(password, email, QStringLiteral("not base64 at all!"))));
    EXPECT_FALSE(vault.isUnlocked());
}

TEST_F(Vault, FailedUnlockKeepsTheKeyInMemory)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    EXPECT_FALSE(awaitTask(vault.unlock(QStringLiteral("wrong"), email, std::nullopt)));
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_EQ(vault.decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, ChangePasswordKeepsVaultKeyAndSalt)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    const QString vaultKey = stored(EncryptionService::symmetricKeyKey);
    store->values.insert(EncryptionService::keySaltKey, QStringLiteral("marker"));

    const EncryptionSetupResult changed = awaitTask(vault.changePassword(QStringLiteral("new password"), email));
    EXPECT_EQ(changed.authHash, awaitTask(vault.getAuthHash(QStringLiteral("new password"), email)));
    EXPECT_EQ(stored(EncryptionService::encryptedSymKeyKey), changed.encryptedSymmetricKey);
    EXPECT_EQ(stored(EncryptionService::keySaltKey), QStringLiteral("marker"));
    EXPECT_EQ(stored(EncryptionService::symmetricKeyKey), vaultKey);

    EXPECT_TRUE(awaitTask(vault.verifyPassword(QStringLiteral("new password"), email)));
    EXPECT_FALSE(awaitTask(vault.verifyPassword(password, email)));

    awaitTask(vault.lock());
    auto next = restarted();
    EXPECT_FALSE(awaitTask(next->unlock(password, email, std::nullopt)));
    ASSERT_TRUE(awaitTask(next->unlock(QStringLiteral("new password"), email, std::nullopt)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, OperationsNeedingTheKeyRefuseWhenLocked)
{
    EncryptionService vault(store);
    const auto expectLocked = [](const std::function<void()> &op) {
        try {
            op();
            ADD_FAILURE() << "no exception";
        } catch (const EncryptionException &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("EncryptionException: Encryption not initialized"));
            EXPECT_EQ(e.message(), QStringLiteral("Encryption not initialized"));
        }
    };
    expectLocked([&] { awaitTask(vault.changePassword(password, email)); });
    expectLocked([&] { vault.encryptVaultKeyWithRecoveryKey(EncryptionService::generateRecoveryKey()); });
    expectLocked([&] { vault.encryptServerData(sample(QStringLiteral("u"))); });
    expectLocked([&] { vault.decryptServerData(QStringLiteral("AAAA"), QStringLiteral("u")); });
}

TEST_F(Vault, RecoveryKeyUnlocksTheSameVault)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    const QString recoveryKey = EncryptionService::generateRecoveryKey();
    const QString wrapped = vault.encryptVaultKeyWithRecoveryKey(recoveryKey);
    EXPECT_EQ(wrapped.size(), 80);
    EXPECT_THROW(vault.encryptVaultKeyWithRecoveryKey(QStringLiteral("XYZW-0000")), EncryptionException);
    EXPECT_THROW(EncryptionService::computeRecoveryKeyHash(QStringLiteral("XYZW-0000")), EncryptionException);
    awaitTask(vault.clearAll());
    EXPECT_TRUE(store->values.isEmpty());

    auto next = restarted();
    EXPECT_FALSE(awaitTask(next->unlockWithRecoveryKey(EncryptionService::generateRecoveryKey(), wrapped)));
    EXPECT_FALSE(awaitTask(next->unlockWithRecoveryKey(QStringLiteral("not-a-key"), wrapped)));
    EXPECT_FALSE(next->isUnlocked());
    QString typed = recoveryKey.toLower();
    typed.remove(QLatin1Char('-'));
    ASSERT_TRUE(awaitTask(next->unlockWithRecoveryKey(typed, wrapped)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
    EXPECT_TRUE(store->values.contains(EncryptionService::symmetricKeyKey));
}

TEST_F(Vault, RestoreFromStorageNeedsExactly32Bytes)
{
    const struct
    {
        int length;
        bool restores;
    } cases[] = {{31, false}, {32, true}, {33, false}, {0, false}};
    for (const auto &c : cases) {
        store->values.insert(EncryptionService::symmetricKeyKey,
                             QString::fromLatin1(QByteArray(c.length, 'k').toBase64()));
        auto vault = restarted();
        EXPECT_EQ(awaitTask(vault->restoreFromStorage()), c.restores) << c.length;
        EXPECT_EQ(vault->isUnlocked(), c.restores) << c.length;
    }
    store->values.insert(EncryptionService::symmetricKeyKey, QStringLiteral("%%%"));
    EXPECT_FALSE(awaitTask(restarted()->restoreFromStorage()));
    store->failing = true;
    EXPECT_FALSE(awaitTask(restarted()->restoreFromStorage()));
}

TEST_F(Vault, ServerDataUsesItsUuidAsAssociatedData)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    const QString withUuid = vault.encryptServerData(sample(QStringLiteral("u-1")));
    EXPECT_THROW(vault.decryptServerData(withUuid, QString()), EncryptionException);

    QJsonObject noUuid = sample(QString());
    noUuid.remove(QStringLiteral("uuid"));
    const QString without = vault.encryptServerData(noUuid);
    EXPECT_EQ(vault.decryptServerData(without, QString()), noUuid);
    EXPECT_NE(vault.encryptServerData(noUuid), without); // fresh nonce every time
}

TEST_F(Vault, ClearAllRemovesEveryEntryAndLockOnlyTheUnlockedKey)
{
    EncryptionService vault(store);
    awaitTask(vault.initializeForNewUser(password, email));
    store->values.insert(EncryptionService::masterKeyHashKey, QStringLiteral("old"));
    awaitTask(vault.lock());
    EXPECT_EQ(store->values.size(), 3);
    EXPECT_FALSE(store->values.contains(EncryptionService::symmetricKeyKey));
    awaitTask(vault.clearAll());
    EXPECT_TRUE(store->values.isEmpty());

    // A failing store does not keep lock from locking.
    awaitTask(vault.initializeForNewUser(password, email));
    store->failing = true;
    awaitTask(vault.lock());
    EXPECT_FALSE(vault.isUnlocked());
}
