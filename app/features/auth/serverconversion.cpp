/*
 * Converts server profiles between ServerModel and the account service's JSON, and merges fetched
 * profiles with local ones. On the way out, secretObject gives the payload to encrypt and
 * cloudObject wraps the sealed text with the descriptive fields. On the way back, fromCloudObject
 * opens the sealed text, prefers its values over plain ones and keeps passwords apart in
 * ServerSecrets. merge then picks one copy per id and records which ids came from the remote side,
 * so the caller knows whose secrets to store. The functions keep no state between calls.
 */
#include "serverconversion.h"

#include "base/logging/debugline.h"
#include "shared/encryption/encryptionservice.h"

#include <QHash>
#include <cmath>

namespace {

// Writes an explicit null, so the key stays in the object; textField reads null and a missing key
// alike as none.
QJsonValue optionalText(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Rebuilds the time from its microseconds since the epoch, so the instant stays the same whatever
// zone the value was in: 12:00+02:00 goes out as 10:00Z.
QJsonValue utcTime(const std::optional<IsoDateTime> &time)
{
    if (!time) return QJsonValue(QJsonValue::Null);
    return IsoDateTime::fromMicroseconds(time->microsecondsSinceEpoch(), true).toIsoString();
}

// A text field: absent or null gives none; another type fails the run.
std::optional<QString> textField(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) throw SyncFormatError(std::string("server field \"") + key + "\" is not a text");
    return value.toString();
}

// Decrypted value first, then the plain one.
std::optional<QString> connectionText(const std::optional<QJsonObject> &decrypted, const QJsonObject &plain,
                                      const char *key)
{
    // A value that is present but empty in the decrypted data still wins; the plain object is
    // consulted when the decrypted key is missing or null. A wrong type in either object read
    // throws from textField.
    if (decrypted)
        if (auto value = textField(*decrypted, key)) return value;
    return textField(plain, key);
}

// Same precedence as connectionText, but hands back the raw JSON value without a type check,
// because portOf accepts both numbers and texts.
QJsonValue connectionValue(const std::optional<QJsonObject> &decrypted, const QJsonObject &plain, const char *key)
{
    if (decrypted) {
        const QJsonValue value = decrypted->value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull()) return value;
    }
    return plain.value(QLatin1String(key));
}

// Not a number: 22. A number no port can have: 0, which the server session
// refuses, so nothing ever connects to a port the user did not give.
quint16 portOf(const QJsonValue &value)
{
    // The range is tested before the cast, since converting an out-of-range double to quint16 is
    // undefined behaviour. 65535 passes, while 65536 and -1 become 0.
    const auto inRange = [](double d) -> quint16 { return d >= 0 && d <= 65535 ? quint16(d) : 0; };
    if (value.isDouble()) {
        const double d = value.toDouble();
        // A fraction does not count as a port number and falls to the default: 2222.0 gives 2222,
        // 2222.5 gives 22.
        if (std::isfinite(d) && d == std::floor(d)) return inRange(d);
        return 22;
    }
    // Text is trimmed first: " 2222 " gives 2222, "70000" gives 0, and "abc" or an empty text
    // gives 22.
    if (value.isString()) {
        bool ok = false;
        const qlonglong port = value.toString().trimmed().toLongLong(&ok);
        return ok ? inRange(double(port)) : 22;
    }
    return 22;
}

// A value that is not a text throws through textField, while a text that cannot be parsed simply
// gives none, so one bad date does not stop a run.
std::optional<IsoDateTime> dateField(const QJsonObject &object, const char *key)
{
    const auto text = textField(object, key);
    if (!text) return std::nullopt;
    return IsoDateTime::parse(*text);
}

// Matching ignores case. Unknown names and non-text values, which toString turns into an empty
// text, end up as sftp instead of throwing.
Protocol protocolOf(const QJsonValue &value)
{
    const QString text = value.toString().toLower();
    if (text == QLatin1String("ftps")) return Protocol::ftps;
    if (text == QLatin1String("ftp")) return Protocol::ftp;
    return Protocol::sftp;
}

// Accepts the spelling with and without the underscore, in any case; whatever else arrives means
// password.
AuthMethod authMethodOf(const QJsonValue &value)
{
    const QString text = value.toString().toLower();
    if (text == QLatin1String("privatekey") || text == QLatin1String("private_key")) return AuthMethod::privateKey;
    if (text == QLatin1String("keyboardinteractive") || text == QLatin1String("keyboard_interactive"))
        return AuthMethod::keyboardInteractive;
    return AuthMethod::password;
}

// The instant merge compares. Microseconds since the epoch make times from different zones
// comparable; none means the profile carries neither date and loses against a dated copy.
std::optional<qint64> changeTime(const ServerModel &server)
{
    if (server.updatedAt) return server.updatedAt->microsecondsSinceEpoch();
    if (server.createdAt) return server.createdAt->microsecondsSinceEpoch();
    return std::nullopt;
}

} // namespace

namespace ServerConversion {

// The key names are the storage format of data already sealed: fromCloudObject looks up the same
// names, and after a rename older payloads would read as having no such value. Unset optionals are
// written as null.
QJsonObject secretObject(const ServerModel &server, const ServerSecrets &secrets)
{
    return QJsonObject{
        {QStringLiteral("uuid"), server.id},
        {QStringLiteral("username"), server.username},
        {QStringLiteral("password"), optionalText(secrets.password)},
        {QStringLiteral("private_key_path"), optionalText(server.privateKeyPath)},
        {QStringLiteral("key_passphrase"), optionalText(secrets.keyPassphrase)},
        {QStringLiteral("notes"), optionalText(server.notes)},
        {QStringLiteral("host"), server.host},
        {QStringLiteral("port"), server.port},
    };
}

QJsonObject cloudObject(const ServerModel &server, const std::optional<QString> &encryptedData)
{
    QJsonObject object{
        {QStringLiteral("uuid"), server.id},
        {QStringLiteral("name"), server.name},
        {QStringLiteral("protocol"), protocolName(server.protocol)},
        {QStringLiteral("auth_method"), authMethodName(server.authMethod)},
        {QStringLiteral("last_path"), optionalText(server.lastPath)},
        {QStringLiteral("last_connected"), utcTime(server.lastConnected)},
        {QStringLiteral("is_favorite"), server.isFavorite},
        {QStringLiteral("color"), optionalText(server.color)},
        {QStringLiteral("connection_timeout"), server.connectionTimeout},
        {QStringLiteral("auto_reconnect"), server.autoReconnect},
        {QStringLiteral("local_sync_folder"), optionalText(server.localSyncFolder)},
        {QStringLiteral("remote_sync_folder"), optionalText(server.remoteSyncFolder)},
        {QStringLiteral("created_at"), utcTime(server.createdAt)},
        {QStringLiteral("updated_at"), utcTime(server.updatedAt)},
        {QStringLiteral("encrypted_data"), optionalText(encryptedData)},
    };
    // Passwords cannot slip in here because the function is not given ServerSecrets.
    // fromCloudObject finds these fields through its fallback to the plain object.
    if (!encryptedData) {
        object.insert(QStringLiteral("host"), server.host);
        object.insert(QStringLiteral("port"), server.port);
        object.insert(QStringLiteral("username"), server.username);
        object.insert(QStringLiteral("private_key_path"), optionalText(server.privateKeyPath));
        object.insert(QStringLiteral("notes"), optionalText(server.notes));
    }
    return object;
}

std::optional<RemoteServer> fromCloudObject(const QJsonObject &object, const EncryptionService &vault)
{
    // "id" is used only when "uuid" is missing or null. A numeric id becomes its decimal text, so
    // 17 turns into "17"; an empty text or another type leaves uuid empty and the object is
    // skipped.
    QJsonValue idValue = object.value(QLatin1String("uuid"));
    if (idValue.isUndefined() || idValue.isNull()) idValue = object.value(QLatin1String("id"));
    QString uuid;
    if (idValue.isString())
        uuid = idValue.toString();
    else if (idValue.isDouble())
        uuid = QString::number(qint64(idValue.toDouble()));
    if (uuid.isEmpty()) return std::nullopt;

    RemoteServer remote;
    std::optional<QJsonObject> decrypted;
    if (const auto blob = textField(object, "encrypted_data")) {
        // Sealed objects built by cloudObject have no plain host or user, so carrying on without
        // the key would yield a profile with blank connection data. Skipping leaves the local copy
        // alone.
        if (!vault.isUnlocked()) return std::nullopt;
        try {
            // The uuid has to be the one the data was sealed with, as it is bound in as associated
            // data.
            decrypted = vault.decryptServerData(*blob, uuid);
        } catch (const std::exception &e) {
            debugLine(QStringLiteral("[Sync] cannot decrypt server ") + uuid + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()));
            return std::nullopt;
        }
        // Outside the try block on purpose of the error rules: a secret of the wrong type raises
        // SyncFormatError and reaches the caller, whereas a failed decryption skips just this
        // object.
        remote.secrets.password = textField(*decrypted, "password");
        remote.secrets.keyPassphrase = textField(*decrypted, "key_passphrase");
    }

    ServerModel &s = remote.server;
    s.id = uuid;
    s.name = textField(object, "name").value_or(QStringLiteral("Unknown"));
    s.protocol = protocolOf(object.value(QLatin1String("protocol")));
    s.host = connectionText(decrypted, object, "host").value_or(QString());
    s.port = portOf(connectionValue(decrypted, object, "port"));
    s.username = connectionText(decrypted, object, "username").value_or(QString());
    s.authMethod = authMethodOf(object.value(QLatin1String("auth_method")));
    s.privateKeyPath = connectionText(decrypted, object, "private_key_path");
    // The passphrase travels in remote.secrets, so the model that merge hands on for saving does
    // not contain it.
    s.privateKeyPassphrase = std::nullopt;
    s.lastPath = textField(object, "last_path");
    s.lastConnected = dateField(object, "last_connected");
    const QJsonValue favorite = object.value(QLatin1String("is_favorite"));
    // Accepts true or the number 1; anything else, including the text "true", reads as false
    // without an error.
    s.isFavorite = (favorite.isBool() && favorite.toBool()) || (favorite.isDouble() && favorite.toDouble() == 1);
    s.color = textField(object, "color");
    s.notes = connectionText(decrypted, object, "notes");

    // Missing or null means 30. A number that is not a whole int, such as 12.5, also gives 30
    // through toInt's default, but a text fails the run.
    const QJsonValue timeout = object.value(QLatin1String("connection_timeout"));
    if (timeout.isUndefined() || timeout.isNull())
        s.connectionTimeout = 30;
    else if (timeout.isDouble())
        s.connectionTimeout = timeout.toInt(30);
    else
        throw SyncFormatError("server field \"connection_timeout\" is not a number");

    const QJsonValue reconnect = object.value(QLatin1String("auto_reconnect"));
    if (reconnect.isUndefined() || reconnect.isNull())
        s.autoReconnect = true;
    else if (reconnect.isBool())
        s.autoReconnect = reconnect.toBool();
    else
        throw SyncFormatError("server field \"auto_reconnect\" is not a boolean");

    s.localSyncFolder = textField(object, "local_sync_folder");
    s.remoteSyncFolder = textField(object, "remote_sync_folder");
    s.createdAt = dateField(object, "created_at");
    s.updatedAt = dateField(object, "updated_at");
    return remote;
}

// Builds the result from the local list, then applies the remote copies one by one. position maps
// an id to its index in result.servers; the indices stay valid because entries are appended or
// overwritten, not removed or moved.
MergeResult merge(const QList<ServerModel> &local, const QList<RemoteServer> &remote)
{
    MergeResult result;
    QHash<QString, qsizetype> position;
    // Keyed by id: a repeated id keeps its first place and its last value.
    for (const ServerModel &l : local) {
        // With local entries A1, B, A2, where both A share an id, the result is A2, B.
        if (const auto it = position.constFind(l.id); it != position.constEnd()) {
            result.servers[*it] = l;
        } else {
            position.insert(l.id, result.servers.size());
            result.servers.append(l);
        }
    }

    for (const RemoteServer &r : remote) {
        // Added profiles enter position too, so a second remote copy with the same id is compared
        // with the first instead of being appended again.
        const auto it = position.constFind(r.server.id);
        if (it == position.constEnd()) {
            position.insert(r.server.id, result.servers.size());
            result.servers.append(r.server);
            result.takenFromRemote.insert(r.server.id);
            continue;
        }
        ServerModel &l = result.servers[*it];
        bool take = false;
        // A local profile without a host cannot be used to connect, so a remote copy that has one
        // wins even if it is older or undated.
        if (l.host.isEmpty() && !r.server.host.isEmpty()) {
            take = true;
        } else {
            const auto localTime = changeTime(l);
            const auto remoteTime = changeTime(r.server);
            // Equal times keep the local copy: local 10:00 against remote 10:00 changes nothing,
            // remote 10:01 replaces it. An undated remote copy loses here, and a dated one beats
            // an undated local.
            take = remoteTime && (!localTime || *remoteTime > *localTime);
        }
        if (take) {
            l = r.server;
            result.takenFromRemote.insert(r.server.id);
        }
    }
    return result;
}

} // namespace ServerConversion
