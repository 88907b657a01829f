// Known-answer tests of the primitives and of the key hierarchy built on them.
// Vectors: RFC 9106 5.3 (Argon2id), RFC 5869 A.3 (HKDF-SHA-256, empty salt and
// info), PBKDF2-HMAC-SHA-256 ("password"/"salt", 1 iteration, as published in
// the RFC 7914 errata discussions and every PBKDF2 test suite). The vectors for
// our own parameters were computed with Debian's `argon2` command and Python's
// hashlib/hmac/cryptography, independently of this code.
#include "shared/encryption/cryptoprimitives.h"
#include "shared/encryption/encryptionexception.h"
#include "shared/encryption/encryptionservice.h"
#include "shared/encryption/recoverykey.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using testing_support::await;

namespace {
QByteArray hex(const char *h) { return QByteArray::fromHex(h); }
QByteArray repeat(char c, int n) { return QByteArray(n, c); }

// echo -n 'correct horse battery staple' | argon2 'alice@example.com' -id -t 2 -k 19456 -p 1 -l 32 -r
const char *ourMasterKey = "628cecf00d23b8c5e0bb9cea22455b9e2923ac27310fdd93fbe4a9c1879d336d";
const char *ourPassword = "correct horse battery staple";
} // namespace

TEST(Argon2id, Rfc9106Vector)
{
    const QByteArray tag =
        VaultCrypto::argon2id(repeat(0x01, 32), repeat(0x02, 16), 3, 32, 4, 32, repeat(0x03, 8), repeat(0x04, 12));
    EXPECT_EQ(tag.toHex(), QByteArray("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));
}

TEST(Argon2id, OurParametersMatchTheReferenceCommand)
{
    const QByteArray master = await(
        EncryptionService::deriveMasterKey(QString::fromLatin1(ourPassword), QStringLiteral("alice@example.com")));
    EXPECT_EQ(master.toHex(), QByteArray(ourMasterKey));
}

TEST(Argon2id, EmailIsLowerCasedPasswordIsNot)
{
    const QString email = QStringLiteral("Alice@Example.COM");
    const QByteArray master = await(EncryptionService::deriveMasterKey(QString::fromLatin1(ourPassword), email));
    EXPECT_EQ(master.toHex(), QByteArray(ourMasterKey));
    const QByteArray other = await(EncryptionService::deriveMasterKey(QStringLiteral("Correct horse battery staple"),
                                                                      QStringLiteral("alice@example.com")));
    EXPECT_NE(other.toHex(), QByteArray(ourMasterKey));
    const QByteArray padded = await(EncryptionService::deriveMasterKey(QStringLiteral(" correct horse battery staple"),
                                                                       QStringLiteral("alice@example.com")));
    EXPECT_NE(padded.toHex(), QByteArray(ourMasterKey));
}

TEST(Hkdf, Rfc5869Case3)
{
    EXPECT_EQ(VaultCrypto::hkdfSha256(repeat(0x0b, 22), {}, {}, 42).toHex(),
              QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));
}

TEST(Hkdf, StretchedHalvesOfOurMasterKey)
{
    EXPECT_EQ(EncryptionService::wrappingKeyFrom(hex(ourMasterKey)).toHex(),
              QByteArray("4fbb8a629ffb880b7115b59621f89943220a3242b1572490f8e27b1a77b4f477"));
    EXPECT_EQ(VaultCrypto::hkdfSha256(hex(ourMasterKey), {}, "mac", 32).toHex(),
              QByteArray("f8a6c6cc3ecb1bddeb05bd34c8d11a53d2da8dcdeda081f688f3a10a6e329574"));
}

TEST(Pbkdf2, PublishedVector)
{
    EXPECT_EQ(VaultCrypto::pbkdf2HmacSha256("password", "salt", 1, 32).toHex(),
              QByteArray("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"));
    EXPECT_EQ(VaultCrypto::pbkdf2HmacSha256("password", "salt", 2, 32).toHex(),
              QByteArray("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"));
}

TEST(KeyHierarchy, AuthHashAndKeySaltOfOurVector)
{
    EXPECT_EQ(EncryptionService::authHashFrom(hex(ourMasterKey), QString::fromLatin1(ourPassword)),
              QStringLiteral("oLzh7LXdjvMXmpBPeJ0D+0KApdBXujPEDdDNWW8QjPg="));
    EXPECT_EQ(EncryptionService::keySaltFor(QStringLiteral("ALICE@example.com")),
              QStringLiteral("YWxpY2VAZXhhbXBsZS5jb20="));
}

TEST(AesGcm, RoundTripLayoutAndTamperDetection)
{
    const QByteArray key = VaultCrypto::randomBytes(32);
    const QByteArray nonce = VaultCrypto::randomBytes(12);
    const QByteArray plain = "the quick brown fox";
    const QByteArray sealed = VaultCrypto::aesGcmSeal(key, nonce, plain, "ad");
    ASSERT_EQ(sealed.size(), 12 + plain.size() + 16);
    EXPECT_EQ(sealed.left(12), nonce);
    EXPECT_EQ(VaultCrypto::aesGcmOpen(key, sealed, "ad"), plain);

    // Every part is covered by the tag: nonce, ciphertext, tag, associated data, key.
    for (int index : {0, 11, 12, int(sealed.size()) - 17, int(sealed.size()) - 1}) {
        QByteArray changed = sealed;
        changed[index] = char(changed[index] ^ 0x01);
        EXPECT_THROW(VaultCrypto::aesGcmOpen(key, changed, "ad"), CryptoError) << "byte " << index;
    }
    EXPECT_THROW(VaultCrypto::aesGcmOpen(key, sealed, "other"), CryptoError);
    EXPECT_THROW(VaultCrypto::aesGcmOpen(key, sealed, {}), CryptoError);
    EXPECT_THROW(VaultCrypto::aesGcmOpen(VaultCrypto::randomBytes(32), sealed, "ad"), CryptoError);
    EXPECT_THROW(VaultCrypto::aesGcmOpen(key, sealed.left(27), "ad"), CryptoError);
}

TEST(AesGcm, OpensABlobSealedByAnotherImplementation)
{
    // Python cryptography's AESGCM, nonce 00..0b, key = the "enc" half above, plain text = bytes 0x20..0x3f.
    const QByteArray sealed =
        QByteArray::fromBase64("AAECAwQFBgcICQoLj/w4QWBs1W1u94nsvzG2dj8coirKiRvxzza6eKz9kFcukJ0e/vhFn6U3tj5kT03w");
    const QByteArray key = hex("4fbb8a629ffb880b7115b59621f89943220a3242b1572490f8e27b1a77b4f477");
    QByteArray vault;
    for (int b = 0x20; b < 0x40; ++b) vault.append(char(b));
    EXPECT_EQ(VaultCrypto::aesGcmOpen(key, sealed, {}), vault);
    EXPECT_EQ(VaultCrypto::aesGcmSeal(key, sealed.left(12), vault, {}), sealed);
}

TEST(RecoveryKey, GeneratedFormAndHash)
{
    const QString key = RecoveryKey::generate();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{4}-){7}[0-9A-F]{4}$")).match(key).hasMatch())
        << key.toStdString();
    EXPECT_NE(RecoveryKey::generate(), key);
    EXPECT_EQ(RecoveryKey::hash(key).size(), 44);
}

// What the service stores must not open what it hands out: the wrapping key
// and the verifier are separate HKDF outputs of the key bytes.
// Vectors: Python's cryptography HKDF(SHA256, salt=None, info=label) over
// 00112233445566778899aabbccddeeff, and AESGCM with nonce 00..0b over the
// vault bytes 20..3f.
TEST(RecoveryKey, WrappingKeyAndVerifierAreSeparateDerivations)
{
    const QString key = QStringLiteral("0011-2233-4455-6677-8899-AABB-CCDD-EEFF");
    const QByteArray wrap = RecoveryKey::wrappingKey(key);
    const QByteArray verifier = QByteArray::fromBase64(RecoveryKey::hash(key).toLatin1());
    EXPECT_EQ(wrap.toHex(), QByteArray("2074d0d18cfca85b998743ba1287da1e037230d714a244493736628e0232f67a"));
    EXPECT_EQ(RecoveryKey::hash(key), QStringLiteral("VX++RVSk7ArX2mMZatx6cX6ipMr0oFZU1UEnB3eDXgw="));
    EXPECT_NE(verifier, wrap);
    // Neither is the plain SHA-256 of the key bytes any more.
    EXPECT_NE(RecoveryKey::hash(key), QStringLiteral("qPrtarvzXBKksm5A9v6xnXNtkARcg7n5ox9jjTI+aBE="));

    const QByteArray wrapped =
        QByteArray::fromBase64("AAECAwQFBgcICQoLgl57VG3lfS//vgYv7q/x7iH1JEh8PXggLI1GXuFVCWtnXNxKrqzVhd100zBIrvLp");
    QByteArray vault;
    for (int b = 0x20; b < 0x40; ++b) vault.append(char(b));
    EXPECT_EQ(VaultCrypto::aesGcmOpen(wrap, wrapped, {}), vault);
    EXPECT_THROW(VaultCrypto::aesGcmOpen(verifier, wrapped, {}), CryptoError);
}

TEST(RecoveryKey, LenientParsing)
{
    const QByteArray canonical = hex("00112233445566778899aabbccddeeff");
    const struct
    {
        const char *text;
        bool ok;
    } cases[] = {
        {"0011-2233-4455-6677-8899-AABB-CCDD-EEFF", true},
        {"0011-2233-4455-6677-8899-aabb-ccdd-eeff", true},
        {"00112233445566778899AABBCCDDEEFF", true},
        {"00112233445566778899aabbccddeeff", true},
        {"0-0112233-4455667788-99aabbccddeeff-", true},
        {"00112233445566778899aabbccddeeff7", true}, // an odd last digit is ignored
        {"0011-2233-4455-6677-8899-AABB-CCDD-EEFG", false},
        {"0011 2233 4455 6677 8899 AABB CCDD EEFF", false},
    };
    for (const auto &c : cases) {
        if (c.ok) {
            EXPECT_EQ(RecoveryKey::parse(QString::fromLatin1(c.text)), canonical) << c.text;
        } else {
            EXPECT_THROW(RecoveryKey::parse(QString::fromLatin1(c.text)), EncryptionException) << c.text;
        }
    }
}

TEST(Argon2id, ShortEmailsAreRefusedWithAClearError)
{
    // libargon2 needs a salt of at least 8 bytes; the salt is the e-mail itself.
    try {
        await(EncryptionService::deriveMasterKey(QStringLiteral("pw"), QStringLiteral("a@b.io")));
        FAIL() << "derived with a 6-byte salt";
    } catch (const EncryptionException &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("EncryptionException: Argon2id failed: Salt is too short"));
    }
    EXPECT_EQ(await(EncryptionService::deriveMasterKey(QStringLiteral("pw"), QStringLiteral("abc@d.io"))).size(), 32)
        << "8 bytes is enough";
}
