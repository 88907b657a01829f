/*
 * Converts the process, capability and log records to and from JSON and formats their values for
 * display. Writing and reading use the same keys, the same name tables and the same date format,
 * so a record survives the round trip. Optional fields are written as null when unset and read
 * back as unset. Reading does not fail: absent or mistyped values fall back to defaults.
 */
#include "nodejsrecords.h"

#include "base/utils/byteformat.h"

#include <QJsonValue>
#include <array>

namespace {

// Indexed by the numeric value of ProcessStatus, so the order must follow the enum in the header.
// A new status needs its name at the same position.
constexpr std::array<const char *, 5> kStatusNames{"online", "stopped", "errored", "launching", "stopping"};
// Follows the order of ProcessLogLevel in the same way.
constexpr std::array<const char *, 4> kLevelNames{"info", "warn", "error", "debug"};

void putOptional(QJsonObject &json, const char *key, const std::optional<QString> &value)
{
    // The key is written even without a value, as null, so the set of keys stays the same for each
    // record.
    json.insert(QLatin1String(key), value ? QJsonValue(*value) : QJsonValue());
}

std::optional<QString> optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // Null, an absent key and a value of another type all read as unset. An empty string is a
    // value and stays one.
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

std::optional<qint64> optionalInteger(const QJsonObject &json, const char *key)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // JSON numbers have the type double in Qt, whole ones included, so this accepts integers and
    // turns away text and null.
    if (!v.isDouble()) return std::nullopt;
    return v.toInteger();
}

// Keeps the milliseconds; the readers below parse with the same format.
QString dateTimeText(const QDateTime &t) { return t.toString(Qt::ISODateWithMs); }

} // namespace

QString processStatusName(ProcessStatus status) { return QLatin1String(kStatusNames[int(status)]); }

ProcessStatus processStatusFromName(const QString &name)
{
    // The position in the table is the enum value. The comparison is exact, so "Online" is not
    // found and reads as stopped.
    for (size_t i = 0; i < kStatusNames.size(); ++i)
        if (name == QLatin1String(kStatusNames[i])) return ProcessStatus(i);
    return ProcessStatus::stopped;
}

QString ProcessInfo::displayName() const
{
    // Even an empty pm2Name is used once it is set. A script without a slash is returned whole.
    if (pm2Name) return *pm2Name;
    return script.section(QLatin1Char('/'), -1);
}

QString ProcessInfo::uptimeDisplay() const
{
    // Each test relies on the ones before it having returned. Divisions drop the remainder, so 119
    // seconds show as "1m".
    if (!uptime) return QStringLiteral("-");
    const qint64 s = *uptime;
    if (s < 60) return QString::number(s) + QLatin1Char('s');
    if (s < 3600) return QString::number(s / 60) + QLatin1Char('m');
    // Days have to be tested before the hour form below, which has no upper limit. 190800 s:
    // 190800 / 86400 = 2, the remaining 18000 / 3600 = 5, so "2d 5h". 11220 s goes on to "3h 7m".
    if (s >= 86400)
        return QString::number(s / 86400) + QStringLiteral("d ") + QString::number((s % 86400) / 3600) +
               QLatin1Char('h');
    return QString::number(s / 3600) + QStringLiteral("h ") + QString::number((s % 3600) / 60) + QLatin1Char('m');
}

// 1073741824 is 1024 * 1024 * 1024, one GiB; that exact size already gets two decimals.
QString ProcessInfo::memoryDisplay() const { return ByteFormat::size(double(memory), memory >= 1073741824LL ? 2 : 1); }

QString ProcessInfo::cpuDisplay() const { return QString::number(cpu, 'f', 1) + QLatin1Char('%'); }

QJsonObject ProcessInfo::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("pid"), pid);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("script"), script);
    json.insert(QStringLiteral("status"), processStatusName(status));
    json.insert(QStringLiteral("cpu"), cpu);
    json.insert(QStringLiteral("memory"), memory);
    json.insert(QStringLiteral("uptime"), uptime ? QJsonValue(*uptime) : QJsonValue());
    putOptional(json, "pm2Id", pm2Id);
    putOptional(json, "pm2Name", pm2Name);
    // The date is turned into optional text first, so an unset one takes the same null path as the
    // other fields.
    putOptional(json, "startedAt", startedAt ? std::optional<QString>(dateTimeText(*startedAt)) : std::nullopt);
    json.insert(QStringLiteral("restarts"), restarts ? QJsonValue(*restarts) : QJsonValue());
    putOptional(json, "user", user);
    putOptional(json, "args", args);
    putOptional(json, "cwd", cwd);
    return json;
}

// Reverses toJson(). An empty object gives a stopped process with pid 0 and no optional fields.
ProcessInfo ProcessInfo::fromJson(const QJsonObject &json)
{
    ProcessInfo p;
    p.pid = json.value(QStringLiteral("pid")).toInteger();
    p.name = json.value(QStringLiteral("name")).toString();
    p.script = json.value(QStringLiteral("script")).toString();
    p.status = processStatusFromName(json.value(QStringLiteral("status")).toString());
    p.cpu = json.value(QStringLiteral("cpu")).toDouble();
    p.memory = json.value(QStringLiteral("memory")).toInteger();
    p.uptime = optionalInteger(json, "uptime");
    p.pm2Id = optionalText(json, "pm2Id");
    p.pm2Name = optionalText(json, "pm2Name");
    // startedAt is set whenever the text is present; text that is no date gives an invalid
    // QDateTime, not an unset field.
    if (const auto t = optionalText(json, "startedAt")) p.startedAt = QDateTime::fromString(*t, Qt::ISODateWithMs);
    if (const auto r = optionalInteger(json, "restarts")) p.restarts = int(*r);
    p.user = optionalText(json, "user");
    p.args = optionalText(json, "args");
    p.cwd = optionalText(json, "cwd");
    return p;
}

QJsonObject NodeCapabilities::toJson() const
{
    QJsonObject json;
    putOptional(json, "nodeVersion", nodeVersion);
    putOptional(json, "npmVersion", npmVersion);
    json.insert(QStringLiteral("pm2Available"), pm2Available);
    putOptional(json, "pm2Version", pm2Version);
    putOptional(json, "nodePath", nodePath);
    json.insert(QStringLiteral("detectionSuccessful"), detectionSuccessful);
    putOptional(json, "errorMessage", errorMessage);
    return json;
}

// Absent flags read as false, so an empty object means that detection did not succeed.
NodeCapabilities NodeCapabilities::fromJson(const QJsonObject &json)
{
    NodeCapabilities c;
    c.nodeVersion = optionalText(json, "nodeVersion");
    c.npmVersion = optionalText(json, "npmVersion");
    c.pm2Available = json.value(QStringLiteral("pm2Available")).toBool();
    c.pm2Version = optionalText(json, "pm2Version");
    c.nodePath = optionalText(json, "nodePath");
    c.detectionSuccessful = json.value(QStringLiteral("detectionSuccessful")).toBool();
    c.errorMessage = optionalText(json, "errorMessage");
    return c;
}

QString processLogLevelName(ProcessLogLevel level) { return QLatin1String(kLevelNames[int(level)]); }

// Derived from the JSON name, so changing kLevelNames changes the label as well as the stored
// form.
QString processLogLevelLabel(ProcessLogLevel level) { return processLogLevelName(level).toUpper(); }

// Formats in the time zone the timestamp already carries, without converting it.
QString LogEntry::formattedTimestamp() const { return timestamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

QJsonObject LogEntry::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("timestamp"), dateTimeText(timestamp));
    json.insert(QStringLiteral("level"), processLogLevelName(level));
    json.insert(QStringLiteral("message"), message);
    putOptional(json, "source", source);
    json.insert(QStringLiteral("pid"), pid);
    putOptional(json, "appName", appName);
    return json;
}

LogEntry LogEntry::fromJson(const QJsonObject &json)
{
    LogEntry e;
    e.timestamp = QDateTime::fromString(json.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs);
    const QString level = json.value(QStringLiteral("level")).toString();
    // An unknown level matches nothing and leaves the default of LogEntry, info.
    for (size_t i = 0; i < kLevelNames.size(); ++i)
        if (level == QLatin1String(kLevelNames[i])) e.level = ProcessLogLevel(i);
    e.message = json.value(QStringLiteral("message")).toString();
    e.source = optionalText(json, "source");
    e.pid = json.value(QStringLiteral("pid")).toInteger();
    e.appName = optionalText(json, "appName");
    return e;
}
