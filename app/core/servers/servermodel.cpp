/*
 * Turns server profiles into JSON text and back, and makes new ones. Writing goes through an
 * ordered builder so that the keys keep their order, and a list is these texts joined by commas.
 * Reading goes through small typed helpers that separate required from optional keys; they report
 * a bad value through fail(), whose exception leaves fromJson() and listFromJson() before a result
 * is returned. Writing and reading name their keys separately, so a new field needs the same key
 * in both.
 */
#include "servermodel.h"

#include "base/utils/json/orderedjson.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void fail(const QString &message) { throw ServerFormatError(message.toStdString()); }

QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    // A missing key yields an undefined value, which is no string, so it fails here like a wrong
    // type; an empty text passes.
    if (!v.isString()) fail(QStringLiteral("\"%1\" must be a text").arg(key));
    return v.toString();
}

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    // Absent and null mean the same, while an empty text is kept as a set value.
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) fail(QStringLiteral("\"%1\" must be a text or null").arg(key));
    return v.toString();
}

// Any JSON number, truncated towards zero (22.0 reads as 22).
int wholeNumber(const QJsonValue &v, const QString &key)
{
    if (!v.isDouble()) fail(QStringLiteral("\"%1\" must be a number").arg(key));
    const double d = std::trunc(v.toDouble());
    // Checked before the cast, because converting a double outside the range of int is undefined
    // behaviour. 2147483647.9 has been cut to 2147483647 and passes; 2147483648 fails.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        fail(QStringLiteral("\"%1\" is out of range").arg(key));
    return static_cast<int>(d);
}

int optionalWholeNumber(const QJsonObject &json, const QString &key, int fallback)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    return wholeNumber(v, key);
}

bool optionalBool(const QJsonObject &json, const QString &key, bool fallback)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return fallback;
    if (!v.isBool()) fail(QStringLiteral("\"%1\" must be a boolean").arg(key));
    return v.toBool();
}

std::optional<IsoDateTime> optionalDate(const QJsonObject &json, const QString &key)
{
    const std::optional<QString> text = optionalText(json, key);
    if (!text) return std::nullopt;
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(*text);
    // None stands for an absent date, so an unreadable one throws rather than being mistaken for
    // it.
    if (!parsed) fail(QStringLiteral("\"%1\" is not an ISO-8601 date-time").arg(key));
    return parsed;
}

// An unset field becomes an explicit null, so its key stays in the output; optionalText() reads
// that back as unset.
QJsonValue textOrNull(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue dateOrNull(const std::optional<IsoDateTime> &v)
{
    return v ? QJsonValue(v->toIsoString()) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString ServerModel::connectionString() const
{
    return protocolName(protocol) + QStringLiteral("://") + username + QLatin1Char('@') + host + QLatin1Char(':') +
           QString::number(port);
}

ServerModel ServerModel::create(const QString &name, const QString &host, quint16 port, const QString &username,
                                Protocol protocol, AuthMethod authMethod)
{
    // Read once, so that the id and both dates come from the same instant.
    const IsoDateTime now = IsoDateTime::now();
    ServerModel s;
    // Integer division drops what is below a millisecond: 1700000000123456 gives the id
    // 1700000000123.
    s.id = QString::number(now.microsecondsSinceEpoch() / 1000);
    s.name = name;
    s.host = host;
    s.port = port;
    s.username = username;
    s.protocol = protocol;
    s.authMethod = authMethod;
    s.createdAt = now;
    s.updatedAt = now;
    return s;
}

QByteArray ServerModel::toJson() const
{
    OrderedJsonObject o;
    o.add(QStringLiteral("id"), id)
        .add(QStringLiteral("name"), name)
        .add(QStringLiteral("protocol"), protocolName(protocol))
        .add(QStringLiteral("host"), host)
        .add(QStringLiteral("port"), int(port))
        .add(QStringLiteral("username"), username)
        .add(QStringLiteral("authMethod"), authMethodName(authMethod))
        .add(QStringLiteral("privateKeyPath"), textOrNull(privateKeyPath))
        .add(QStringLiteral("privateKeyPassphrase"), textOrNull(privateKeyPassphrase))
        .add(QStringLiteral("lastPath"), textOrNull(lastPath))
        .add(QStringLiteral("lastConnected"), dateOrNull(lastConnected))
        .add(QStringLiteral("isFavorite"), isFavorite)
        .add(QStringLiteral("color"), textOrNull(color))
        .add(QStringLiteral("notes"), textOrNull(notes))
        .add(QStringLiteral("connectionTimeout"), connectionTimeout)
        .add(QStringLiteral("autoReconnect"), autoReconnect)
        .add(QStringLiteral("localSyncFolder"), textOrNull(localSyncFolder))
        .add(QStringLiteral("remoteSyncFolder"), textOrNull(remoteSyncFolder))
        .add(QStringLiteral("createdAt"), dateOrNull(createdAt))
        .add(QStringLiteral("updatedAt"), dateOrNull(updatedAt));
    // Leaving these out loses nothing, since fromJson() reads a missing useAgent as false and a
    // missing proxyJump as unset.
    if (useAgent) o.add(QStringLiteral("useAgent"), true);
    if (proxyJump) o.add(QStringLiteral("proxyJump"), *proxyJump);
    return o.toJson();
}

// Parses the text of toJson() again, so both forms share one list of fields.
QJsonObject ServerModel::toJsonObject() const { return QJsonDocument::fromJson(toJson()).object(); }

ServerModel ServerModel::fromJson(const QJsonObject &json)
{
    ServerModel s;
    s.id = requiredText(json, QStringLiteral("id"));
    s.name = requiredText(json, QStringLiteral("name"));
    const auto protocol = protocolFromName(json.value(QStringLiteral("protocol")).toString());
    // A missing or non-text value turns into an empty string above, which matches no name, so both
    // cases end here with the same message as an unknown name.
    if (!json.value(QStringLiteral("protocol")).isString() || !protocol) fail(QStringLiteral("unknown protocol"));
    s.protocol = *protocol;
    s.host = requiredText(json, QStringLiteral("host"));
    const int port = wholeNumber(json.value(QStringLiteral("port")), QStringLiteral("port"));
    // wholeNumber() only keeps the value within int, so the port's own range is checked before the
    // narrowing, which would wrap 65536 to 0. Port 0 itself is accepted.
    if (port < 0 || port > 65535) fail(QStringLiteral("\"port\" is out of range"));
    s.port = static_cast<quint16>(port);
    s.username = requiredText(json, QStringLiteral("username"));
    const auto method = authMethodFromName(json.value(QStringLiteral("authMethod")).toString());
    if (!json.value(QStringLiteral("authMethod")).isString() || !method)
        fail(QStringLiteral("unknown authentication method"));
    s.authMethod = *method;
    s.privateKeyPath = optionalText(json, QStringLiteral("privateKeyPath"));
    s.privateKeyPassphrase = optionalText(json, QStringLiteral("privateKeyPassphrase"));
    s.lastPath = optionalText(json, QStringLiteral("lastPath"));
    s.lastConnected = optionalDate(json, QStringLiteral("lastConnected"));
    s.isFavorite = optionalBool(json, QStringLiteral("isFavorite"), false);
    s.color = optionalText(json, QStringLiteral("color"));
    s.notes = optionalText(json, QStringLiteral("notes"));
    // The fallbacks here and below repeat the member defaults of ServerModel and have to change
    // together with them.
    s.connectionTimeout = optionalWholeNumber(json, QStringLiteral("connectionTimeout"), 30);
    s.autoReconnect = optionalBool(json, QStringLiteral("autoReconnect"), true);
    s.localSyncFolder = optionalText(json, QStringLiteral("localSyncFolder"));
    s.remoteSyncFolder = optionalText(json, QStringLiteral("remoteSyncFolder"));
    s.createdAt = optionalDate(json, QStringLiteral("createdAt"));
    s.updatedAt = optionalDate(json, QStringLiteral("updatedAt"));
    s.useAgent = optionalBool(json, QStringLiteral("useAgent"), false);
    s.proxyJump = optionalText(json, QStringLiteral("proxyJump"));
    // An empty text counts as unset, so toJson() omits the key when this profile is written again.
    if (s.proxyJump && s.proxyJump->isEmpty()) s.proxyJump = std::nullopt;
    return s;
}

QByteArray ServerModel::listToJson(const QList<ServerModel> &servers)
{
    // The texts are joined by hand because a QJsonArray of objects would lose the key order; an
    // empty list gives [].
    QByteArray out = "[";
    for (qsizetype i = 0; i < servers.size(); ++i) {
        if (i > 0) out += ',';
        out += servers[i].toJson();
    }
    out += ']';
    return out;
}

QList<ServerModel> ServerModel::listFromJson(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Tested first, because a failed parse leaves a document that is no array and would get the
    // less precise message below.
    if (error.error != QJsonParseError::NoError) fail(QStringLiteral("not JSON: ") + error.errorString());
    if (!doc.isArray()) fail(QStringLiteral("not a JSON array"));
    QList<ServerModel> servers;
    const QJsonArray array = doc.array();
    for (const QJsonValue &element : array) {
        if (!element.isObject()) fail(QStringLiteral("a list element is not an object"));
        servers.append(fromJson(element.toObject()));
    }
    return servers;
}
