#pragma once
// The secrets of server profiles (password, key pass phrase) in the platform
// secure store, group "com.varnex.credentials", under "varnex_server_" + id
// and "varnex_server_" + id + "_keypass". No cache: every read goes to the
// store. No operation fails: a store failure becomes none/false, and the
// *Checked writes say why, so a screen can tell the user that a secret was
// not stored instead of losing it silently. Secrets are never logged.

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class SecureStore;
class Logger;

// What became of one secret handed over for storing.
enum class SecretWriteOutcome {
    stored,
    storeUnavailable, // no secure store on this system at all
    failed,           // the store refused, timed out or failed otherwise
};

class KeychainService
{
public:
    KeychainService(std::shared_ptr<SecureStore> store, std::shared_ptr<Logger> logger);

    static QString passwordKey(const QString &serverId);
    static QString passphraseKey(const QString &serverId);

    QCoro::Task<std::optional<QString>> getPassword(QString serverId);
    QCoro::Task<std::optional<QString>> getKeyPassphrase(QString serverId);
    // The stored pass phrase when non-empty, else the stored password when
    // non-empty (a pass phrase typed into the password field still works),
    // else none.
    QCoro::Task<std::optional<QString>> resolveKeyPassphrase(QString serverId);

    // Write, then read back (the value read is not compared); a failure of
    // either step means not stored.
    QCoro::Task<bool> storePassword(QString serverId, QString password);
    QCoro::Task<bool> storeKeyPassphrase(QString serverId, QString passphrase);
    QCoro::Task<SecretWriteOutcome> storePasswordChecked(QString serverId, QString password);
    QCoro::Task<SecretWriteOutcome> storeKeyPassphraseChecked(QString serverId, QString passphrase);

    // Deleting a key that does not exist counts as success.
    QCoro::Task<bool> deletePassword(QString serverId);
    QCoro::Task<bool> deleteKeyPassphrase(QString serverId);
    // Both deletes, in order; results not checked.
    QCoro::Task<void> deleteAllCredentials(QString serverId);

private:
    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> remove(QString key);
    // `what` names the secret in the log, never its value.
    QCoro::Task<SecretWriteOutcome> writeAndReadBack(QString key, QString value, QString what);

    std::shared_ptr<SecureStore> m_store;
    std::shared_ptr<Logger> m_logger;
};
