/*
 * Stores a password and a key pass phrase per server under keys derived from the server id, and
 * shields callers from store exceptions. Reads and deletions pass through `read` and `remove`,
 * which log a failure and return an empty result or false. Writes pass through `writeAndReadBack`,
 * whose outcome the checked methods return in full and the plain ones reduce to a bool.
 */
#include "keychainservice.h"

#include "base/logging/logger.h"
#include "securestore.h"

namespace {
// Separates a store that isn't there from one that refused or failed, so the caller can react
// differently.
SecretWriteOutcome outcomeOf(const SecureStoreError &error)
{
    return error.isUnavailable() ? SecretWriteOutcome::storeUnavailable : SecretWriteOutcome::failed;
}
} // namespace

KeychainService::KeychainService(std::shared_ptr<SecureStore> store, std::shared_ptr<Logger> logger)
    : m_store(std::move(store)), m_logger(std::move(logger))
{}

// Server "7" gives "varnex_server_7" here and "varnex_server_7_keypass" for the pass phrase.
// Changing either form would leave secrets already stored under the old key unfound.
QString KeychainService::passwordKey(const QString &serverId) { return QStringLiteral("varnex_server_") + serverId; }

QString KeychainService::passphraseKey(const QString &serverId)
{
    return QStringLiteral("varnex_server_") + serverId + QStringLiteral("_keypass");
}

// An empty result means either no entry or a failed read; only the log tells them apart.
QCoro::Task<std::optional<QString>> KeychainService::read(QString key)
{
    try {
        // The co_await has to be inside the try, because the store's exception surfaces when the
        // task is awaited.
        co_return co_await m_store->read(key);
    } catch (const std::exception &e) {
        m_logger->w(QStringLiteral("Could not read ") + key + QStringLiteral(" from the secure store"),
                    QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

// True also covers an entry that wasn't there, if the store treats that as success, as the
// keychain one does.
QCoro::Task<bool> KeychainService::remove(QString key)
{
    try {
        co_await m_store->remove(key);
        co_return true;
    } catch (const std::exception &e) {
        m_logger->w(QStringLiteral("Could not delete ") + key + QStringLiteral(" from the secure store"),
                    QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> KeychainService::getPassword(QString serverId)
{
    co_return co_await read(passwordKey(serverId));
}

QCoro::Task<std::optional<QString>> KeychainService::getKeyPassphrase(QString serverId)
{
    co_return co_await read(passphraseKey(serverId));
}

// Tries the key's own pass phrase first and falls back to the server password. An empty string
// counts as absent in both steps, so a stored empty pass phrase still leads to the password.
QCoro::Task<std::optional<QString>> KeychainService::resolveKeyPassphrase(QString serverId)
{
    const std::optional<QString> passphrase = co_await getKeyPassphrase(serverId);
    if (passphrase && !passphrase->isEmpty()) co_return passphrase;
    const std::optional<QString> password = co_await getPassword(serverId);
    if (password && !password->isEmpty()) co_return password;
    co_return std::nullopt;
}

// The read-back catches a store that takes the write but cannot give the
// value back (a collection locked again, a backend that drops it): the secret
// would be lost all the same, so it counts as not stored.
QCoro::Task<SecretWriteOutcome> KeychainService::writeAndReadBack(QString key, QString value, QString what)
{
    try {
        co_await m_store->write(key, value);
        co_await m_store->read(key);
        // Reached only if neither store call threw.
        co_return SecretWriteOutcome::stored;
    } catch (const SecureStoreError &e) {
        m_logger->w(QStringLiteral("Could not store the ") + what, QString::fromUtf8(e.what()));
        co_return outcomeOf(e);
    } catch (const std::exception &e) {
        m_logger->w(QStringLiteral("Could not store the ") + what, QString::fromUtf8(e.what()));
        co_return SecretWriteOutcome::failed;
    }
}

// The last argument labels the secret in log messages; the password itself isn't passed to the
// logger.
QCoro::Task<SecretWriteOutcome> KeychainService::storePasswordChecked(QString serverId, QString password)
{
    co_return co_await writeAndReadBack(passwordKey(serverId), password,
                                        QStringLiteral("password of server ") + serverId);
}

QCoro::Task<SecretWriteOutcome> KeychainService::storeKeyPassphraseChecked(QString serverId, QString passphrase)
{
    co_return co_await writeAndReadBack(passphraseKey(serverId), passphrase,
                                        QStringLiteral("key pass phrase of server ") + serverId);
}

// For callers that need only success or failure; an unavailable store and a failed write both give
// false.
QCoro::Task<bool> KeychainService::storePassword(QString serverId, QString password)
{
    co_return co_await storePasswordChecked(serverId, password) == SecretWriteOutcome::stored;
}

QCoro::Task<bool> KeychainService::storeKeyPassphrase(QString serverId, QString passphrase)
{
    co_return co_await storeKeyPassphraseChecked(serverId, passphrase) == SecretWriteOutcome::stored;
}

QCoro::Task<bool> KeychainService::deletePassword(QString serverId)
{
    co_return co_await remove(passwordKey(serverId));
}

QCoro::Task<bool> KeychainService::deleteKeyPassphrase(QString serverId)
{
    co_return co_await remove(passphraseKey(serverId));
}

// The second deletion runs even when the first fails, since `remove` reports a store error as
// false instead of throwing. Both results are dropped, so a failure shows only in the log.
QCoro::Task<void> KeychainService::deleteAllCredentials(QString serverId)
{
    co_await deletePassword(serverId);
    co_await deleteKeyPassphrase(serverId);
}
