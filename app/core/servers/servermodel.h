#pragma once
// A saved server profile: everything remembered about one server except its
// secrets (those live in KeychainService). An immutable value: copy it and
// change the copy; assigning std::nullopt clears an optional field.
#include "base/utils/time/isodatetime.h"
#include "serverenums.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

// A stored or received profile that cannot be read.
class ServerFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ServerModel
{
    QString id;
    QString name;
    Protocol protocol = Protocol::sftp;
    QString host;
    quint16 port = 22;
    QString username;
    AuthMethod authMethod = AuthMethod::password;
    std::optional<QString> privateKeyPath;
    // Carried only: pass phrases are kept by KeychainService, never set here.
    std::optional<QString> privateKeyPassphrase;
    std::optional<QString> lastPath;
    std::optional<IsoDateTime> lastConnected;
    bool isFavorite = false;
    std::optional<QString> color;
    std::optional<QString> notes;
    int connectionTimeout = 30; // seconds; carried (the engine's time-out is global)
    bool autoReconnect = true;
    std::optional<QString> localSyncFolder;
    std::optional<QString> remoteSyncFolder;
    std::optional<IsoDateTime> createdAt;
    std::optional<IsoDateTime> updatedAt;
    // SFTP only, both written only when used, so profiles without them (and
    // readers that know neither) stay as they were.
    bool useAgent = false;               // offer the ssh-agent's keys first
    std::optional<QString> proxyJump;    // one bastion, as JumpHost::parse reads it

    bool operator==(const ServerModel &) const = default;

    // protocol + "://" + username + "@" + host + ":" + port, for log lines.
    QString connectionString() const;

    // A new profile: id = now in whole milliseconds since the epoch, created
    // and updated now (the same instant), defaults elsewhere.
    static ServerModel create(const QString &name, const QString &host, quint16 port, const QString &username,
                              Protocol protocol, AuthMethod authMethod);

    // The JSON object text with all 20 keys in field order, nulls written,
    // then "useAgent" and "proxyJump" only when used.
    QByteArray toJson() const;
    // The same content as a QJsonObject (its keys are sorted, not ordered).
    QJsonObject toJsonObject() const;
    // Required keys missing or of the wrong type, unknown enumeration texts,
    // optional values of the wrong type and unreadable dates throw
    // ServerFormatError. Absent optional keys take their defaults.
    static ServerModel fromJson(const QJsonObject &json);

    // The stored list: one JSON array text of profile objects, in list order.
    static QByteArray listToJson(const QList<ServerModel> &servers);
    // Throws ServerFormatError when the text is not a JSON array or any element
    // is not a valid profile: the list is read whole or not at all.
    static QList<ServerModel> listFromJson(const QByteArray &text);
};
