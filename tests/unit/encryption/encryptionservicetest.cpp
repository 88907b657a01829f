// The vault's behaviour over an in-memory secure store: what is stored when,
// what survives a restart, and the failures callers rely on.
#include "shared/encryption/encryptionservice.h"
#include "memorysecurestore.h"
#include "shared/encryption/cryptoprimitives.h"
#include "shared/encryption/encryptionexception.h"
#include "testsupport.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using testing_support::await;

namespace {

// The literal auth hash, key salt and wrapped key in the tests below belong to exactly this e-mail
// and password, so changing either constant breaks those expectations.
const QString email = QStringLiteral("alice@example.com");
const QString password = QStringLiteral("correct horse battery staple");

// GoogleTest builds a new fixture for each test, so the store starts empty every time. It is
// shared by pointer: a test can read what a service wrote, plant entries of its own or make the
// store fail while the service is using it.
struct Vault : ::testing::Test
{
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    // A second service over the same store plays the next start of the application.
    std::unique_ptr<EncryptionService> restarted() { return std::make_unique<EncryptionService>(store); }
    // A missing entry comes back as a null string, which compares equal to an empty one. Tests
    // that care about absence therefore ask store->values.contains() instead.
    QString stored(const QString &key) const { return store->values.value(key); }
};

// encryptServerData takes the associated data from the "uuid" field of this object, so
// decryptServerData has to be given the same value to open the result.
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
    // The address is in mixed case on purpose: the checks below expect the same auth hash and salt
    // as for the lower-case form.
    const EncryptionSetupResult first =
        await(vault.initializeForNewUser(password, QStringLiteral("Alice@Example.com")));
    EXPECT_TRUE(vault.isUnlocked());
    // Base64 of 60 bytes: 12 of nonce, 32 of wrapped key and 16 of tag. 60 / 3 * 4 = 80
    // characters, without padding.
    EXPECT_EQ(first.encryptedSymmetricKey.size(), 80);
    // Base64 of 32 bytes: 11 groups of 4 characters, the last one padded, give 44.
    EXPECT_EQ(first.authHash.size(), 44);
    EXPECT_EQ(first.authHash, QStringLiteral("oLzh7LXdjvMXmpBPeJ0D+0KApdBXujPEDdDNWW8QjPg="));
    EXPECT_EQ(first.keySalt, QStringLiteral("YWxpY2VAZXhhbXBsZS5jb20="));
    EXPECT_EQ(stored(EncryptionService::encryptedSymKeyKey), first.encryptedSymmetricKey);
    EXPECT_EQ(stored(EncryptionService::keySaltKey), first.keySalt);
    EXPECT_EQ(QByteArray::fromBase64(stored(EncryptionService::symmetricKeyKey).toLatin1()).size(), 32);
    EXPECT_EQ(await(vault.getAuthHash(password, email)), first.authHash);

    // A second initialisation makes a new vault key and overwrites the stored one, so blobs sealed
    // under the first key cannot be opened with it. The auth hash depends on password and e-mail
    // alone and stays equal.
    const QString firstKey = stored(EncryptionService::symmetricKeyKey);
    const EncryptionSetupResult second = await(vault.initializeForNewUser(password, email));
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
    // The store is empty here, so the wrapped key can only come from the argument. A successful
    // unlock then writes that key, the salt and the unwrapped vault key to the store, which the
    // next lines check.
    ASSERT_TRUE(await(vault.unlock(password, QStringLiteral("ALICE@example.com"), wrapped)));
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
        // The UUID differs in its last digit only. It is associated data, covered by the GCM tag,
        // so the key is right and authentication still fails.
        vault.decryptServerData(serverBlob, QStringLiteral("7d9f2c1e-0000-4000-8000-000000000002"));
        FAIL() << "decrypted under the wrong UUID";
    } catch (const EncryptionException &e) {
        // Only the beginning of the message is compared, so whatever follows it may vary.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("EncryptionException: Failed to decrypt server data: message authentication failed")))
            << e.what();
    }
}

TEST_F(Vault, UnlockFromStoreAfterRestartAndWrongPassword)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    // lock drops the key from memory and removes the unlocked copy from the store. The wrapped key
    // stays, which is what lets the password unlock the vault again further down.
    await(vault.lock());
    EXPECT_FALSE(vault.isUnlocked());
    EXPECT_FALSE(store->values.contains(EncryptionService::symmetricKeyKey));

    auto next = restarted();
    // Nothing to restore: the unlocked copy went with lock, so a restart after locking needs the
    // password.
    EXPECT_FALSE(await(next->restoreFromStorage()));
    const auto before = store->values;
    const int writes = store->writes;
    // With nullopt for the wrapped key, unlock falls back to the one in the store. A wrong
    // password is an ordinary false, not an exception.
    EXPECT_FALSE(await(next->unlock(QStringLiteral("wrong password"), email, std::nullopt)));
    EXPECT_FALSE(next->isUnlocked());
    EXPECT_EQ(store->values, before);
    // The write counter is compared as well as the contents, because rewriting identical values
    // would not show in the contents.
    EXPECT_EQ(store->writes, writes);

    ASSERT_TRUE(await(next->unlock(password, email, std::nullopt)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, UnlockWithoutAnyWrappedKeyGivesFalse)
{
    EncryptionService vault(store);
    // No wrapped key in the argument and none in the store: the answer is false, the same as for a
    // wrong password, and callers need no exception handling for it.
    EXPECT_FALSE(await(vault.unlock(password, email, std::nullopt)));
    EXPECT_FALSE(await(vault.unlock(password, email, QStringLiteral("not base64 at all!"))));
    EXPECT_FALSE(vault.isUnlocked());
}

TEST_F(Vault, FailedUnlockKeepsTheKeyInMemory)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    // The service is already unlocked when this attempt fails. The key it holds must survive, or a
    // mistyped password would cut off a working session.
    EXPECT_FALSE(await(vault.unlock(QStringLiteral("wrong"), email, std::nullopt)));
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_EQ(vault.decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, ChangePasswordKeepsVaultKeyAndSalt)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    const QString vaultKey = stored(EncryptionService::symmetricKeyKey);
    // The e-mail does not change, so a rewritten salt would have the same value and go unnoticed.
    // Planting a marker makes any write to this entry visible.
    store->values.insert(EncryptionService::keySaltKey, QStringLiteral("marker"));

    // The old password is not passed: the service has to be unlocked already, and the vault key it
    // holds is wrapped again under the new password. Since the vault key itself stays the same,
    // existing blobs need no re-encryption.
    const EncryptionSetupResult changed = await(vault.changePassword(QStringLiteral("new password"), email));
    EXPECT_EQ(changed.authHash, await(vault.getAuthHash(QStringLiteral("new password"), email)));
    EXPECT_EQ(stored(EncryptionService::encryptedSymKeyKey), changed.encryptedSymmetricKey);
    EXPECT_EQ(stored(EncryptionService::keySaltKey), QStringLiteral("marker"));
    EXPECT_EQ(stored(EncryptionService::symmetricKeyKey), vaultKey);

    EXPECT_TRUE(await(vault.verifyPassword(QStringLiteral("new password"), email)));
    EXPECT_FALSE(await(vault.verifyPassword(password, email)));

    await(vault.lock());
    auto next = restarted();
    // The stored wrapped key was replaced, so after a restart the old password no longer opens it.
    EXPECT_FALSE(await(next->unlock(password, email, std::nullopt)));
    ASSERT_TRUE(await(next->unlock(QStringLiteral("new password"), email, std::nullopt)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
}

TEST_F(Vault, OperationsNeedingTheKeyRefuseWhenLocked)
{
    EncryptionService vault(store);
    // Each operation is run through a closure, and await is called inside it, so that an exception
    // from an asynchronous operation is caught here like one from a direct call.
    const auto expectLocked = [](const std::function<void()> &op) {
        try {
            op();
            ADD_FAILURE() << "no exception";
        } catch (const EncryptionException &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("EncryptionException: Encryption not initialized"));
            // message() is the bare text, while what() puts the exception's name in front of it.
            EXPECT_EQ(e.message(), QStringLiteral("Encryption not initialized"));
        }
    };
    expectLocked([&] { await(vault.changePassword(password, email)); });
    // The recovery key is well formed, so the refusal can only come from the locked state.
    expectLocked([&] { vault.encryptVaultKeyWithRecoveryKey(EncryptionService::generateRecoveryKey()); });
    expectLocked([&] { vault.encryptServerData(sample(QStringLiteral("u"))); });
    // "AAAA" decodes to 3 bytes, fewer than the 28 that nonce and tag alone take. Getting the "not
    // initialized" message shows that the lock check comes before the blob is looked at.
    expectLocked([&] { vault.decryptServerData(QStringLiteral("AAAA"), QStringLiteral("u")); });
}

TEST_F(Vault, RecoveryKeyUnlocksTheSameVault)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    const QString blob = vault.encryptServerData(sample(QStringLiteral("u-1")));
    const QString recoveryKey = EncryptionService::generateRecoveryKey();
    const QString wrapped = vault.encryptVaultKeyWithRecoveryKey(recoveryKey);
    EXPECT_EQ(wrapped.size(), 80);
    // The service keeps the verifier and the wrapped key side by side: the one must not open the other.
    const QByteArray verifier =
        QByteArray::fromBase64(EncryptionService::computeRecoveryKeyHash(recoveryKey).toLatin1());
    ASSERT_EQ(verifier.size(), 32);
    EXPECT_THROW(VaultCrypto::aesGcmOpen(verifier, QByteArray::fromBase64(wrapped.toLatin1()), {}), CryptoError);
    EXPECT_THROW(vault.encryptVaultKeyWithRecoveryKey(QStringLiteral("XYZW-0000")), EncryptionException);
    EXPECT_THROW(EncryptionService::computeRecoveryKeyHash(QStringLiteral("XYZW-0000")), EncryptionException);
    // With the store emptied, the unlock below can rely on nothing but the recovery key and the
    // wrapped blob handed to it.
    await(vault.clearAll());
    EXPECT_TRUE(store->values.isEmpty());

    auto next = restarted();
    EXPECT_FALSE(await(next->unlockWithRecoveryKey(EncryptionService::generateRecoveryKey(), wrapped)));
    // Malformed recovery keys are treated differently by operation: wrapping and hashing throw, as
    // above, whereas unlocking gives false, just as for a well-formed key that does not fit.
    EXPECT_FALSE(await(next->unlockWithRecoveryKey(QStringLiteral("not-a-key"), wrapped)));
    EXPECT_FALSE(next->isUnlocked());
    // Typed by hand, the key may come in lower case and without dashes; parsing must lead to the
    // same key bytes.
    QString typed = recoveryKey.toLower();
    typed.remove(QLatin1Char('-'));
    ASSERT_TRUE(await(next->unlockWithRecoveryKey(typed, wrapped)));
    EXPECT_EQ(next->decryptServerData(blob, QStringLiteral("u-1")), sample(QStringLiteral("u-1")));
    EXPECT_TRUE(store->values.contains(EncryptionService::symmetricKeyKey));
}

TEST_F(Vault, CurrentAuthHashOnlyForThePasswordThatOpensTheStoredKey)
{
    EncryptionService vault(store);
    // The result is an optional, so EXPECT_FALSE checks that no hash was returned.
    EXPECT_FALSE(await(vault.currentAuthHash(password, email))) << "nothing stored yet";
    const EncryptionSetupResult setup = await(vault.initializeForNewUser(password, email));
    const auto storedBefore = store->values;
    EXPECT_EQ(await(vault.currentAuthHash(password, email)), std::optional<QString>(setup.authHash));
    EXPECT_FALSE(await(vault.currentAuthHash(QStringLiteral("not it"), email)));
    // Neither the accepted nor the refused password may change what is stored: asking for the hash
    // is a read.
    EXPECT_EQ(store->values, storedBefore);
}

TEST_F(Vault, RestoreFromStorageNeedsExactly32Bytes)
{
    const struct
    {
        int length;
        bool restores;
    } cases[] = {{31, false}, {32, true}, {33, false}, {0, false}};
    for (const auto &c : cases) {
        // Each round overwrites the entry of the round before and starts a new service, so no key
        // carries over from one length to the next.
        store->values.insert(EncryptionService::symmetricKeyKey,
                             QString::fromLatin1(QByteArray(c.length, 'k').toBase64()));
        auto vault = restarted();
        EXPECT_EQ(await(vault->restoreFromStorage()), c.restores) << c.length;
        EXPECT_EQ(vault->isUnlocked(), c.restores) << c.length;
    }
    store->values.insert(EncryptionService::symmetricKeyKey, QStringLiteral("%%%"));
    EXPECT_FALSE(await(restarted()->restoreFromStorage()));
    // A store that fails counts as nothing to restore and gives false, so startup can carry on to
    // asking for the password.
    store->failing = true;
    EXPECT_FALSE(await(restarted()->restoreFromStorage()));
}

TEST_F(Vault, ServerDataUsesItsUuidAsAssociatedData)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    const QString withUuid = vault.encryptServerData(sample(QStringLiteral("u-1")));
    EXPECT_THROW(vault.decryptServerData(withUuid, QString()), EncryptionException);

    QJsonObject noUuid = sample(QString());
    // sample() would leave a "uuid" field with an empty value. Removing it tests an object that
    // has no such field, which is opened with an empty UUID.
    noUuid.remove(QStringLiteral("uuid"));
    const QString without = vault.encryptServerData(noUuid);
    EXPECT_EQ(vault.decryptServerData(without, QString()), noUuid);
    EXPECT_NE(vault.encryptServerData(noUuid), without); // fresh nonce every time
}

TEST_F(Vault, ClearAllRemovesEveryEntryAndLockOnlyTheUnlockedKey)
{
    EncryptionService vault(store);
    await(vault.initializeForNewUser(password, email));
    // Initialisation does not write this entry, so it is planted to prove that clearAll removes it
    // too.
    store->values.insert(EncryptionService::masterKeyHashKey, QStringLiteral("old"));
    await(vault.lock());
    // Initialisation stores three entries and the planted one makes four; lock removes the
    // unlocked key, leaving three.
    EXPECT_EQ(store->values.size(), 3);
    EXPECT_FALSE(store->values.contains(EncryptionService::symmetricKeyKey));
    await(vault.clearAll());
    EXPECT_TRUE(store->values.isEmpty());

    // A failing store does not keep lock from locking.
    await(vault.initializeForNewUser(password, email));
    // The store fails only from here on, because the initialisation above still has to write to
    // it. lock must then forget the key in memory although the stored copy cannot be removed.
    store->failing = true;
    await(vault.lock());
    EXPECT_FALSE(vault.isUnlocked());
}
