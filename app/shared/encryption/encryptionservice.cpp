/*
 * Keeps a random 32-byte vault key and moves it between three forms: raw in memory while unlocked,
 * Base64 in the secure store, and sealed under a key derived from the password or a recovery key.
 * Setup, unlock and recovery end in adopt(), which fills memory and store; restoreFromStorage()
 * reads the stored copy back. A password goes through deriveMasterKey(), whose result feeds both
 * wrappingKeyFrom() and authHashFrom(). There is no separate unlocked flag: a non-empty m_vaultKey
 * is the state, and the calls that encrypt, decrypt or re-wrap check it first.
 */
#include "encryptionservice.h"

#include "core/secrets/securestore.h"
#include "cryptoprimitives.h"
#include "encryptionexception.h"
#include "recoverykey.h"

#include <QCoroFuture>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// The master key depends on all of these numbers, so changing one makes the same password derive
// another key, and vault keys wrapped before the change no longer open. 19456 KiB is 19 MiB.
constexpr quint32 argonIterations = 2;
constexpr quint32 argonMemoryKiB = 19456;
constexpr quint32 argonParallelism = 1;
constexpr int keyLength = 32;

QString toBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// Standard Base64 with padding; anything else is a failure.
QByteArray fromBase64(const QString &text)
{
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw CryptoError("invalid Base64");
    return *decoded;
}

// Draws a new random nonce on each call, because AES-GCM loses its protection when a nonce repeats
// under one key. Sealing a 32-byte key gives 12 + 32 + 16 = 60 bytes, which is 80 Base64
// characters.
QString seal(const QByteArray &key, const QByteArray &plainText, const QByteArray &associatedData = {})
{
    return toBase64(
        VaultCrypto::aesGcmSeal(key, VaultCrypto::randomBytes(VaultCrypto::nonceLength), plainText, associatedData));
}

// A wrong password or recovery key surfaces here as a CryptoError from the tag check. The
// associated data is empty to match the default of seal(); the two must stay equal.
QByteArray openVaultKey(const QByteArray &wrappingKey, const QString &blob)
{
    QByteArray key = VaultCrypto::aesGcmOpen(wrappingKey, fromBase64(blob), {});
    if (key.size() != keyLength) throw CryptoError("the wrapped vault key has the wrong length");
    return key;
}

// Carries the outcome off the worker thread. An empty error means that key is valid; otherwise the
// text is thrown again as an EncryptionException on the awaiting side.
struct Derived
{
    QByteArray key;
    std::string error;
};

} // namespace

EncryptionService::EncryptionService(std::shared_ptr<SecureStore> store) : m_store(std::move(store)) {}

// Wipes the key in memory but leaves the stored copy, which restoreFromStorage() needs after a
// restart.
EncryptionService::~EncryptionService() { forget(); }

void EncryptionService::forget() { VaultCrypto::wipe(m_vaultKey); }

QCoro::Task<void> EncryptionService::adopt(QByteArray vaultKey)
{
    forget();
    // Set before the write suspends, so isUnlocked() is already true while the store is still
    // working.
    m_vaultKey = vaultKey;
    co_await m_store->write(symmetricKeyKey, toBase64(vaultKey));
}

QCoro::Task<QByteArray> EncryptionService::deriveMasterKey(QString password, QString email)
{
    const QByteArray pwd = password.toUtf8();
    const QByteArray salt = email.toLower().toUtf8();
    // About 20 MiB and a noticeable fraction of a second: keep it off the UI thread.
    const auto derive = [pwd, salt] {
        Derived d;
        try {
            d.key = VaultCrypto::argon2id(pwd, salt, argonIterations, argonMemoryKiB, argonParallelism, keyLength);
        } catch (const std::exception &e) {
            d.error = e.what();
        }
        return d;
    };
    // Named, not a temporary inside co_await: g++ 12 mishandles temporaries that span a suspension.
    QFuture<Derived> running = QtConcurrent::run(derive);
    const Derived derived = co_await running;
    if (!derived.error.empty()) throw EncryptionException(QString::fromStdString(derived.error));
    co_return derived.key;
}

QByteArray EncryptionService::wrappingKeyFrom(const QByteArray &masterKey)
{
    // The stretched key is HKDF("enc") || HKDF("mac"); only the "enc" half wraps.
    return VaultCrypto::hkdfSha256(masterKey, {}, QByteArrayLiteral("enc"), keyLength);
}

// The master key takes the password's place in PBKDF2 and the password serves as the salt. One
// iteration is enough because Argon2id has already done the slow work.
QString EncryptionService::authHashFrom(const QByteArray &masterKey, const QString &password)
{
    return toBase64(VaultCrypto::pbkdf2HmacSha256(masterKey, password.toUtf8(), 1, keyLength));
}

QString EncryptionService::keySaltFor(const QString &email) { return toBase64(email.toLower().toUtf8()); }

// Seals the vault key that is already held, so the caller must have checked isUnlocked() first.
QCoro::Task<EncryptionSetupResult> EncryptionService::wrapUnder(QString password, QString email)
{
    QByteArray master = co_await deriveMasterKey(password, email);
    QByteArray wrapping = wrappingKeyFrom(master);
    EncryptionSetupResult result;
    result.encryptedSymmetricKey = seal(wrapping, m_vaultKey);
    result.authHash = authHashFrom(master, password);
    result.keySalt = keySaltFor(email);
    VaultCrypto::wipe(master);
    VaultCrypto::wipe(wrapping);
    co_return result;
}

QCoro::Task<EncryptionSetupResult> EncryptionService::initializeForNewUser(QString password, QString email)
{
    QByteArray master = co_await deriveMasterKey(password, email);
    QByteArray wrapping = wrappingKeyFrom(master);
    QByteArray vaultKey = VaultCrypto::randomBytes(keyLength);
    EncryptionSetupResult result;
    result.encryptedSymmetricKey = seal(wrapping, vaultKey);
    result.authHash = authHashFrom(master, password);
    result.keySalt = keySaltFor(email);
    VaultCrypto::wipe(master);
    VaultCrypto::wipe(wrapping);

    // Stored before adopt(), so a store failure in these two writes throws while m_vaultKey still
    // has its earlier value.
    co_await m_store->write(encryptedSymKeyKey, result.encryptedSymmetricKey);
    co_await m_store->write(keySaltKey, result.keySalt);
    co_await adopt(vaultKey);
    co_return result;
}

QCoro::Task<bool> EncryptionService::unlock(QString password, QString email, std::optional<QString> wrappedKey)
{
    try {
        QByteArray master = co_await deriveMasterKey(password, email);
        QByteArray wrapping = wrappingKeyFrom(master);
        VaultCrypto::wipe(master);

        std::optional<QString> blob = wrappedKey;
        // A missing argument falls back to the stored blob; with neither there is nothing to open,
        // and the result is false.
        if (!blob) blob = co_await m_store->read(encryptedSymKeyKey);
        if (!blob) co_return false;
        if (wrappedKey) {
            co_await m_store->write(encryptedSymKeyKey, *wrappedKey);
            co_await m_store->write(keySaltKey, keySaltFor(email));
        }
        QByteArray vaultKey = openVaultKey(wrapping, *blob);
        VaultCrypto::wipe(wrapping);

        co_await adopt(vaultKey);
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

// Needs no Argon2id, since a generated recovery key is already 128 random bits. The stored
// password-wrapped blob is left untouched. A malformed key throws inside RecoveryKey and comes
// back as false, like a blob that does not open.
QCoro::Task<bool> EncryptionService::unlockWithRecoveryKey(QString recoveryKey, QString recoveryWrappedKey)
{
    try {
        QByteArray wrapping = RecoveryKey::wrappingKey(recoveryKey);
        QByteArray vaultKey = openVaultKey(wrapping, recoveryWrappedKey);
        VaultCrypto::wipe(wrapping);
        co_await adopt(vaultKey);
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

// The vault key itself stays the same, so data encrypted earlier still opens; just its password
// wrapping is replaced.
QCoro::Task<EncryptionSetupResult> EncryptionService::changePassword(QString newPassword, QString email)
{
    if (!isUnlocked()) throw EncryptionException(QStringLiteral("Encryption not initialized"));
    EncryptionSetupResult result = co_await wrapUnder(newPassword, email);
    // The key salt stays: it records the e-mail, which has not changed.
    co_await m_store->write(encryptedSymKeyKey, result.encryptedSymmetricKey);
    co_return result;
}

// Works on a locked vault and does not check the password: a wrong one simply gives a different
// hash.
QCoro::Task<QString> EncryptionService::getAuthHash(QString password, QString email)
{
    QByteArray master = co_await deriveMasterKey(password, email);
    const QString hash = authHashFrom(master, password);
    VaultCrypto::wipe(master);
    co_return hash;
}

QCoro::Task<bool> EncryptionService::verifyPassword(QString password, QString email)
{
    const std::optional<QString> hash = co_await currentAuthHash(password, email);
    co_return hash.has_value();
}

QCoro::Task<std::optional<QString>> EncryptionService::currentAuthHash(QString password, QString email)
{
    // Read first, so that an empty store is answered without paying for a key derivation.
    const std::optional<QString> blob = co_await m_store->read(encryptedSymKeyKey);
    if (!blob) co_return std::nullopt;
    QByteArray master = co_await deriveMasterKey(password, email);
    QByteArray wrapping = wrappingKeyFrom(master);
    std::optional<QString> hash;
    // Just CryptoError counts as a wrong password. Failures of the store or of the derivation
    // happen outside this block and reach the caller. The opened key is wiped at once, as opening
    // it was the whole test.
    try {
        QByteArray key = openVaultKey(wrapping, *blob);
        VaultCrypto::wipe(key);
        hash = authHashFrom(master, password);
    } catch (const CryptoError &) {}
    VaultCrypto::wipe(wrapping);
    VaultCrypto::wipe(master);
    co_return hash;
}

QString EncryptionService::generateRecoveryKey() { return RecoveryKey::generate(); }

QString EncryptionService::computeRecoveryKeyHash(const QString &recoveryKey) { return RecoveryKey::hash(recoveryKey); }

// The blob made here is what unlockWithRecoveryKey() takes as its second argument.
QString EncryptionService::encryptVaultKeyWithRecoveryKey(const QString &recoveryKey) const
{
    if (!isUnlocked()) throw EncryptionException(QStringLiteral("Encryption not initialized"));
    QByteArray wrapping = RecoveryKey::wrappingKey(recoveryKey);
    const QString blob = seal(wrapping, m_vaultKey);
    VaultCrypto::wipe(wrapping);
    return blob;
}

QString EncryptionService::encryptServerData(const QJsonObject &data) const
{
    if (!isUnlocked()) throw EncryptionException(QStringLiteral("Encryption not initialized"));
    const QByteArray plain = QJsonDocument(data).toJson(QJsonDocument::Compact);
    // The uuid is authenticated along with the data, so a blob sealed for one uuid fails the tag
    // check under another. A missing or non-string uuid becomes empty associated data, and
    // decryptServerData() must then be given an empty one.
    const QByteArray ad = data.value(QLatin1String("uuid")).toString().toUtf8();
    try {
        return seal(m_vaultKey, plain, ad);
    } catch (const CryptoError &e) {
        throw EncryptionException(QStringLiteral("Failed to encrypt server data: ") + QString::fromUtf8(e.what()));
    }
}

QJsonObject EncryptionService::decryptServerData(const QString &blob, const QString &uuid) const
{
    if (!isUnlocked()) throw EncryptionException(QStringLiteral("Encryption not initialized"));
    const auto fail = [](const QString &detail) {
        return EncryptionException(QStringLiteral("Failed to decrypt server data: ") + detail);
    };
    QByteArray plain;
    try {
        plain = VaultCrypto::aesGcmOpen(m_vaultKey, fromBase64(blob), uuid.toUtf8());
    } catch (const CryptoError &e) {
        throw fail(QString::fromUtf8(e.what()));
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(plain, &error);
    // Wiped before the checks below, so the bytes are also cleared when one of them throws. The
    // parsed document holds its own values.
    VaultCrypto::wipe(plain);
    if (error.error != QJsonParseError::NoError) throw fail(error.errorString());
    if (!doc.isObject()) throw fail(QStringLiteral("the decrypted data is not a JSON object"));
    return doc.object();
}

QCoro::Task<bool> EncryptionService::restoreFromStorage()
{
    if (isUnlocked()) co_return true;
    try {
        const std::optional<QString> stored = co_await m_store->read(symmetricKeyKey);
        if (!stored || stored->isEmpty()) co_return false;
        QByteArray key = fromBase64(*stored);
        if (key.size() != keyLength) {
            VaultCrypto::wipe(key);
            co_return false;
        }
        // Assigned directly instead of through adopt(), because the store already holds this key.
        m_vaultKey = key;
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

QCoro::Task<void> EncryptionService::lock()
{
    // Memory goes first, so a failing store cannot keep the vault unlocked. The wrapped key stays
    // stored, and unlock() can still open it with the password.
    forget();
    try {
        co_await m_store->remove(symmetricKeyKey);
    } catch (const std::exception &) {
        // The in-memory key is gone; a stale stored copy is removed by the next lock or clearAll.
    }
}

QCoro::Task<void> EncryptionService::clearAll()
{
    forget();
    std::exception_ptr first;
    // Tries each key even after a failure, so one bad entry does not keep the others; the first
    // error is rethrown at the end.
    for (const QString &key : {symmetricKeyKey, encryptedSymKeyKey, keySaltKey, masterKeyHashKey}) {
        try {
            co_await m_store->remove(key);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}
