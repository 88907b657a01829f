#pragma once
// The saved profiles: one JSON array text under "servers_list" in box
// "servers", in insertion order (a changed profile keeps its place). Secrets
// go to KeychainService, never into the box.
//
// A stored list that cannot be read is read as empty, as a whole. Its text is
// first copied under a backup key ("servers_list_unreadable_" + time), once,
// and logged as an error, so that the next save, which writes a new list,
// does not destroy the profiles the user had.
#include "core/secrets/keychainservice.h"
#include "servermodel.h"
#include "serversecrets.h"

#include <QCoroTask>
#include <memory>

class Box;
class Logger;

// What became of the secrets handed to saveServerWithPassword; none when no
// secret of that kind was handed over.
struct SecretsOutcome
{
    std::optional<SecretWriteOutcome> password;
    std::optional<SecretWriteOutcome> keyPassphrase;

    // Some secret the user gave was not stored.
    bool anyNotStored() const;
    // ... and the reason is that there is no secure store at all.
    bool storeUnavailable() const;
};

class ServersRepository
{
public:
    static inline const QString boxName = QStringLiteral("servers");
    static inline const QString listKey = QStringLiteral("servers_list");
    static inline const QString backupKeyPrefix = QStringLiteral("servers_list_unreadable_");

    ServersRepository(std::shared_ptr<Box> box, std::shared_ptr<KeychainService> keychain,
                      std::shared_ptr<Logger> logger);

    // In stored order; empty when the key is absent or the list is unreadable.
    QList<ServerModel> getAllServers();
    std::optional<ServerModel> getServer(const QString &id);

    // Replaces the profile with the same id in place, or appends it.
    QCoro::Task<void> saveServer(ServerModel server);
    // Stores each non-empty secret, then saves the profile. Empty or absent
    // secrets leave the stored ones untouched.
    QCoro::Task<SecretsOutcome> saveServerWithPassword(ServerModel server, ServerSecrets secrets);
    // Deletes both secrets, then every profile with that id.
    QCoro::Task<void> deleteServer(QString id);
    // Sets lastConnected and updatedAt to now, when the profile exists.
    QCoro::Task<void> updateLastConnected(QString id);
    // Deletes the secrets of every stored profile, then the list.
    QCoro::Task<void> clearAll();

    KeychainService &keychain() const { return *m_keychain; }

private:
    QCoro::Task<void> writeList(QList<ServerModel> servers);
    void keepUnreadableText(const QByteArray &text, const QString &error);

    std::shared_ptr<Box> m_box;
    std::shared_ptr<KeychainService> m_keychain;
    std::shared_ptr<Logger> m_logger;
};
