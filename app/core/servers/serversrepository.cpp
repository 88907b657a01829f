/*
 * Keeps the profiles as one text in the box and their secrets in the keychain. Saving or deleting
 * a profile reads the whole list, edits that copy and writes it back through writeList(); no list
 * is cached between calls. saveServer() is the shared last step of saveServerWithPassword() and
 * updateLastConnected(). An unreadable list goes through keepUnreadableText() during the read, so
 * the backup is made before a save replaces the text.
 */
#include "serversrepository.h"

#include "base/logging/logger.h"
#include "base/store/box.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>

bool SecretsOutcome::anyNotStored() const
{
    // A secret that was not handed over is none and does not count as a failure: no password and a
    // stored pass phrase give false.
    return (password && *password != SecretWriteOutcome::stored) ||
           (keyPassphrase && *keyPassphrase != SecretWriteOutcome::stored);
}

bool SecretsOutcome::storeUnavailable() const
{
    // An empty optional compares unequal to a value, so no separate check for none is needed.
    return password == SecretWriteOutcome::storeUnavailable || keyPassphrase == SecretWriteOutcome::storeUnavailable;
}

ServersRepository::ServersRepository(std::shared_ptr<Box> box, std::shared_ptr<KeychainService> keychain,
                                     std::shared_ptr<Logger> logger)
    : m_box(std::move(box)), m_keychain(std::move(keychain)), m_logger(std::move(logger))
{}

QList<ServerModel> ServersRepository::getAllServers()
{
    const QVariant stored = m_box->get(listKey);
    if (!stored.isValid() || stored.isNull()) return {};
    if (stored.typeId() != QMetaType::QString) {
        // Lists and maps are backed up as compact JSON, since toString() would give an empty text
        // for them; other values are kept in their text form.
        const QJsonValue asJson = QJsonValue::fromVariant(stored);
        keepUnreadableText(asJson.isArray() || asJson.isObject()
                               ? QJsonDocument::fromVariant(stored).toJson(QJsonDocument::Compact)
                               : stored.toString().toUtf8(),
                           QStringLiteral("the stored value is not a text"));
        return {};
    }
    const QByteArray text = stored.toString().toUtf8();
    try {
        return ServerModel::listFromJson(text);
    } catch (const ServerFormatError &e) {
        keepUnreadableText(text, QString::fromUtf8(e.what()));
        return {};
    }
}

void ServersRepository::keepUnreadableText(const QByteArray &text, const QString &error)
{
    const QString value = QString::fromUtf8(text);
    // Each read of an unreadable list comes here again, so an equal backup ends the call without a
    // second copy or log entry. The list key itself does not start with the backup prefix and is
    // not mistaken for a backup.
    const QStringList keys = m_box->keys();
    for (const QString &key : keys) {
        if (key.startsWith(backupKeyPrefix) && m_box->get(key).toString() == value) return; // already kept
    }
    const QString backupKey = backupKeyPrefix + QString::number(QDateTime::currentMSecsSinceEpoch());
    m_box->put(backupKey, value);
    // The text itself is not logged: it may hold what users typed into notes.
    m_logger->e(QStringLiteral("The saved server list could not be read; it was kept under \"") + backupKey +
                    QStringLiteral("\" in box \"servers\" and the list reads as empty"),
                error);
}

std::optional<ServerModel> ServersRepository::getServer(const QString &id)
{
    const QList<ServerModel> servers = getAllServers();
    for (const ServerModel &s : servers)
        if (s.id == id) return s;
    return std::nullopt;
}

QCoro::Task<void> ServersRepository::writeList(QList<ServerModel> servers)
{
    co_await m_box->put(listKey, QString::fromUtf8(ServerModel::listToJson(servers)));
}

QCoro::Task<void> ServersRepository::saveServer(ServerModel server)
{
    QList<ServerModel> servers = getAllServers();
    bool replaced = false;
    for (ServerModel &s : servers) {
        if (s.id == server.id) {
            s = server;
            replaced = true;
            break;
        }
    }
    if (!replaced) servers.append(server);
    co_await writeList(servers);
}

QCoro::Task<SecretsOutcome> ServersRepository::saveServerWithPassword(ServerModel server, ServerSecrets secrets)
{
    SecretsOutcome outcome;
    // A refusal noted in the outcome does not stop the profile from being saved. An exception from
    // the keychain does, because saveServer() comes last.
    if (secrets.password && !secrets.password->isEmpty())
        outcome.password = co_await m_keychain->storePasswordChecked(server.id, *secrets.password);
    if (secrets.keyPassphrase && !secrets.keyPassphrase->isEmpty())
        outcome.keyPassphrase = co_await m_keychain->storeKeyPassphraseChecked(server.id, *secrets.keyPassphrase);
    co_await saveServer(server);
    co_return outcome;
}

QCoro::Task<void> ServersRepository::deleteServer(QString id)
{
    // The secrets go first: if that throws, the profile is still listed and the deletion can be
    // repeated. The list is read only after the wait, so a profile saved meanwhile is not lost.
    co_await m_keychain->deleteAllCredentials(id);
    QList<ServerModel> servers = getAllServers();
    servers.removeIf([&](const ServerModel &s) { return s.id == id; });
    co_await writeList(servers);
}

QCoro::Task<void> ServersRepository::updateLastConnected(QString id)
{
    std::optional<ServerModel> server = getServer(id);
    // Without this return, saving would append a profile that had been deleted.
    if (!server) co_return;
    const IsoDateTime now = IsoDateTime::now();
    server->lastConnected = now;
    server->updatedAt = now;
    co_await saveServer(*server);
}

QCoro::Task<void> ServersRepository::clearAll()
{
    const QList<ServerModel> servers = getAllServers();
    // The ids needed to find the secrets come from the list, so the list is removed last.
    for (const ServerModel &s : servers) co_await m_keychain->deleteAllCredentials(s.id);
    co_await m_box->remove(listKey);
}
