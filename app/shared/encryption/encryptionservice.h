#pragma once
// The vault: the random vault key that encrypts server data for the account
// sync, wrapped under a key derived from the account password (Argon2id →
// HKDF "enc") and optionally under a recovery key. The account service only
// ever sees wrapped keys, blobs and the auth hash (PBKDF2 over the master key).
//
// While unlocked the vault key is also kept in the secure store, so a restart
// returns to the unlocked state without the password. The key derivation runs
// on the thread pool; everything else runs on the caller's (UI) thread.

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <optional>

class SecureStore;

struct EncryptionSetupResult
{
    QString authHash;              // standard Base64 of 32 bytes
    QString encryptedSymmetricKey; // the password-wrapped vault key blob
    QString keySalt;               // Base64 of the lower-case e-mail
};

class EncryptionService
{
public:
    // Secure-store keys of the vault (group SecureStoreGroups::encryption).
    static inline const QString symmetricKeyKey = QStringLiteral("varnex_symmetric_key");
    static inline const QString encryptedSymKeyKey = QStringLiteral("varnex_encrypted_sym_key");
    static inline const QString keySaltKey = QStringLiteral("varnex_key_salt");
    static inline const QString masterKeyHashKey = QStringLiteral("varnex_master_key_hash");

    explicit EncryptionService(std::shared_ptr<SecureStore> store);
    ~EncryptionService();

    bool isUnlocked() const { return !m_vaultKey.isEmpty(); }

    // A new vault for a new or reset account; leaves the vault unlocked.
    QCoro::Task<EncryptionSetupResult> initializeForNewUser(QString password, QString email);
    // Opens the wrapped key from the service (stored for later) or, when none
    // is given, the stored one. Never throws.
    QCoro::Task<bool> unlock(QString password, QString email, std::optional<QString> wrappedKey);
    QCoro::Task<bool> unlockWithRecoveryKey(QString recoveryKey, QString recoveryWrappedKey);
    // Re-wraps the current vault key; throws EncryptionException when locked.
    QCoro::Task<EncryptionSetupResult> changePassword(QString newPassword, QString email);
    QCoro::Task<QString> getAuthHash(QString password, QString email);
    // Whether the password opens the stored wrapped vault key; stores nothing.
    // False when nothing is stored or it does not open; store failures throw.
    QCoro::Task<bool> verifyPassword(QString password, QString email);
    // The same check, giving the password's auth hash when it passes: the
    // proof of the current password that key changes send along. One key
    // derivation for both.
    QCoro::Task<std::optional<QString>> currentAuthHash(QString password, QString email);

    static QString generateRecoveryKey();
    static QString computeRecoveryKeyHash(const QString &recoveryKey);
    QString encryptVaultKeyWithRecoveryKey(const QString &recoveryKey) const;

    QString encryptServerData(const QJsonObject &data) const;
    QJsonObject decryptServerData(const QString &blob, const QString &uuid) const;

    QCoro::Task<bool> restoreFromStorage();
    QCoro::Task<void> lock();
    QCoro::Task<void> clearAll();

    // The key-derivation parameters and helpers, exposed for the known-answer tests.
    static QCoro::Task<QByteArray> deriveMasterKey(QString password, QString email);
    static QByteArray wrappingKeyFrom(const QByteArray &masterKey);
    static QString authHashFrom(const QByteArray &masterKey, const QString &password);
    static QString keySaltFor(const QString &email);

private:
    QCoro::Task<EncryptionSetupResult> wrapUnder(QString password, QString email);
    void forget();
    // Holds the vault key from now on and keeps it in the secure store.
    QCoro::Task<void> adopt(QByteArray vaultKey);

    std::shared_ptr<SecureStore> m_store;
    QByteArray m_vaultKey;
};
