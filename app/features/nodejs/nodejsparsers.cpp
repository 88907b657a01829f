/*
 * Turns the raw text of PM2, `ps aux`, log and version commands into the records of
 * nodejsrecords.h. For PM2 the JSON is cut out of the surrounding text, parsed, and each object
 * mapped to a process; for `ps` each line is split into columns. mergeProcesses then joins both
 * lists by pid. Log text is stripped of colour codes, split into lines and given a level and a
 * timestamp line by line. Nothing is kept between calls except compiled regular expressions, and
 * unreadable input is skipped, not thrown.
 */
#include "nodejsparsers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace nodejsparse {

namespace {

void report(const Warn &warn, const QString &text)
{
    // `warn` defaults to an empty function, and calling an empty std::function throws, hence the
    // test.
    if (warn) warn(text);
}

// Compares in lower case. A missing or non-string status becomes an empty string and so ends as
// stopped, like any unknown word.
ProcessStatus pm2Status(const QJsonValue &value)
{
    const QString s = value.toString().toLower();
    if (s == QLatin1String("online")) return ProcessStatus::online;
    if (s == QLatin1String("stopping")) return ProcessStatus::stopping;
    if (s == QLatin1String("launching")) return ProcessStatus::launching;
    if (s == QLatin1String("errored") || s == QLatin1String("error")) return ProcessStatus::errored;
    return ProcessStatus::stopped;
}

// The JSON part of the output, or nothing.
QString jsonPart(const QString &text)
{
    const qsizetype bracket = text.indexOf(QLatin1Char('['));
    const qsizetype brace = text.indexOf(QLatin1Char('{'));
    qsizetype start = -1;
    qsizetype end = -1;
    // Whichever bracket opens first is taken as the outer one. In `{"a":[1]}` the brace is at 0
    // and the bracket at 5, so the cut runs to the last `}`.
    if (bracket >= 0 && (brace < 0 || bracket < brace)) {
        start = bracket;
        end = text.lastIndexOf(QLatin1Char(']'));
    } else if (brace >= 0) {
        start = brace;
        end = text.lastIndexOf(QLatin1Char('}'));
    }
    // Covers no opening bracket, no closing one (end is -1) and a closing one that stands before
    // the opening one.
    if (start < 0 || end <= start) return {};
    return text.mid(start, end - start + 1);
}

// Missing `pm2_env` or `monit` objects read as empty ones, so an incomplete entry still gives a
// process with default values.
ProcessInfo pm2Process(const QJsonObject &p, const QDateTime &now)
{
    const QJsonObject env = p.value(QStringLiteral("pm2_env")).toObject();
    const QJsonObject monit = p.value(QStringLiteral("monit")).toObject();
    ProcessInfo info;
    info.pid = p.value(QStringLiteral("pid")).toInteger(0);
    // An absent name shows as "unknown", while pm2Name below stays unset, so the placeholder is
    // not mistaken for a name PM2 knows.
    info.name =
        p.contains(QStringLiteral("name")) ? p.value(QStringLiteral("name")).toString() : QStringLiteral("unknown");
    info.script = env.value(QStringLiteral("pm_exec_path")).toString();
    info.status = pm2Status(env.value(QStringLiteral("status")));
    info.cpu = monit.value(QStringLiteral("cpu")).toDouble(0);
    info.memory = qint64(monit.value(QStringLiteral("memory")).toDouble(0));
    const QJsonValue started = env.value(QStringLiteral("pm_uptime"));
    // Both times are milliseconds since the epoch: a start 65000 ms before `now` gives 65 seconds.
    // Without a numeric start the uptime stays unset and is displayed as "-".
    if (started.isDouble()) info.uptime = (now.toMSecsSinceEpoch() - qint64(started.toDouble())) / 1000;
    const QJsonValue id = p.value(QStringLiteral("pm_id"));
    // The id is kept as text whether it arrives as a number or a string; id 0 becomes "0" and
    // still counts as present.
    if (id.isDouble())
        info.pm2Id = QString::number(id.toInteger());
    else if (id.isString())
        info.pm2Id = id.toString();
    if (p.value(QStringLiteral("name")).isString()) info.pm2Name = p.value(QStringLiteral("name")).toString();
    const QJsonValue restarts = env.value(QStringLiteral("restart_time"));
    if (restarts.isDouble()) info.restarts = restarts.toInt();
    const QJsonValue cwd = env.value(QStringLiteral("pm_cwd"));
    if (cwd.isString()) info.cwd = cwd.toString();
    return info;
}

// Colour and cursor sequences of a terminal.
const QRegularExpression &ansiSequences()
{
    // Matches ESC, "[", any digits, ";" or "?", and one closing letter, for example ESC[32m.
    // Static, so the pattern is built once.
    static const QRegularExpression re(QStringLiteral("\x1b\\[[0-9;?]*[A-Za-z]"));
    return re;
}

} // namespace

QList<ProcessInfo> pm2Processes(const QString &output, const QDateTime &now, const Warn &warn)
{
    const QString text = output.trimmed();
    if (text.isEmpty() || text == QLatin1String("[]")) return {};
    const QString json = jsonPart(text);
    // Text without any JSON is treated as an empty list and gives no warning.
    if (json.isEmpty()) return {};
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // PM2's own banner lines start with "[PM2]": the list then starts at the
    // first "[{" (or a line that is only "[]").
    if (error.error != QJsonParseError::NoError) {
        // With "[PM2] Spawning" before `[{"pid":1}]`, jsonPart() starts at the banner's bracket
        // and the first parse fails. Searching for "[{" skips the banner.
        const qsizetype list = text.indexOf(QLatin1String("[{"));
        const qsizetype end = text.lastIndexOf(QLatin1Char(']'));
        QJsonParseError retry{};
        if (list >= 0 && end > list) {
            const QJsonDocument second = QJsonDocument::fromJson(text.mid(list, end - list + 1).toUtf8(), &retry);
            // Only a successful retry replaces the document and the error; otherwise the warning
            // below reports the first failure.
            if (retry.error == QJsonParseError::NoError) {
                doc = second;
                error = retry;
            }
        } else if (text.endsWith(QLatin1String("\n[]"))) {
            return {};
        }
    }
    if (error.error != QJsonParseError::NoError) {
        report(warn, QStringLiteral("JSON parse error: ") + error.errorString());
        return {};
    }
    // A lone object is handled as a list of one, so the loop below has a single form to deal with.
    QJsonArray items;
    if (doc.isArray())
        items = doc.array();
    else if (doc.isObject())
        items.append(doc.object());
    QList<ProcessInfo> result;
    for (const QJsonValue &item : std::as_const(items)) {
        // A bad element is reported and skipped without losing the others.
        if (!item.isObject()) {
            report(warn, QStringLiteral("Failed to parse PM2 JSON: element is not an object"));
            continue;
        }
        result.append(pm2Process(item.toObject(), now));
    }
    return result;
}

QList<ProcessInfo> psProcesses(const QString &output, const Warn &warn)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression scriptPattern(QStringLiteral("\\S+\\.m?js(?=\\s|$)"));
    QList<ProcessInfo> result;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const QStringList f = line.split(spaces, Qt::SkipEmptyParts);
        // `ps aux` prints ten columns before the command, so a usable line has at least 11 parts:
        // user at 0, pid at 1, CPU at 2, resident size at 5, command from 10 on.
        if (f.size() < 11) continue;
        bool ok = false;
        const qint64 pid = f[1].toLongLong(&ok);
        // The header line ends here, as "PID" is no number. It is dropped without a warning,
        // unlike a bad CPU value below.
        if (!ok) continue;
        const double cpu = f[2].toDouble(&ok);
        if (!ok) {
            report(warn, QStringLiteral("Failed to parse ps line: ") + line);
            continue;
        }
        const qint64 rssKiB = f[5].toLongLong(&ok);
        ProcessInfo p;
        p.pid = pid;
        p.user = f[0];
        p.cpu = cpu;
        // `ok` now tells whether the resident size was readable; if not, the process is kept with
        // 0 bytes. The column is in KiB: 2048 becomes 2097152 bytes.
        p.memory = ok ? rssKiB * 1024 : 0;
        // The command was split at white space too; joining it again leaves single spaces between
        // its parts.
        const QString command = f.mid(10).join(QLatin1Char(' '));
        // Takes the first word ending in .js or .mjs: "node /srv/app.js --port 3000" gives the
        // script "/srv/app.js" and the name "app". The lookahead keeps "data.json" from matching.
        const QRegularExpressionMatch m = scriptPattern.match(command);
        if (m.hasMatch()) {
            p.script = m.captured(0);
            QString base = p.script.section(QLatin1Char('/'), -1);
            base.chop(base.endsWith(QLatin1String(".mjs")) ? 4 : 3);
            p.name = base;
        } else {
            p.script = command;
            p.name = QStringLiteral("node");
        }
        // The table has no PM2 state to read, so each listed process counts as online.
        p.status = ProcessStatus::online;
        result.append(p);
    }
    return result;
}

QList<ProcessInfo> mergeProcesses(const QList<ProcessInfo> &pm2, const QList<ProcessInfo> &plain)
{
    QSet<qint64> pm2Pids;
    // On an equal pid the PM2 record wins, because it carries the id, name and uptime that `ps`
    // lines lack.
    for (const ProcessInfo &p : pm2) pm2Pids.insert(p.pid);
    QList<ProcessInfo> result = pm2;
    for (const ProcessInfo &p : plain)
        if (!pm2Pids.contains(p.pid)) result.append(p);
    return result;
}

ProcessLogLevel levelOf(const QString &line)
{
    const QString l = line.toLower();
    auto has = [&l](const char *s) { return l.contains(QLatin1String(s)); };
    // The marks are searched anywhere in the line, and the most severe group first: a line with
    // both "warn:" and "error:" is an error.
    if (has("[error]") || has("error:") || has("err:")) return ProcessLogLevel::error;
    if (has("[warn]") || has("warning:") || has("warn:")) return ProcessLogLevel::warn;
    if (has("[debug]") || has("debug:")) return ProcessLogLevel::debug;
    return ProcessLogLevel::info;
}

QList<LogEntry> logEntries(const QString &output, qint64 pid, const std::optional<QString> &appName,
                           const QDateTime &now)
{
    static const QRegularExpression stamped(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}):\\s*(.*)$"));
    QList<LogEntry> result;
    QString text = output;
    // Must precede the matching below: a colour code at the start of a line would keep the
    // timestamp pattern from matching, and one inside a mark would hide the level.
    text.remove(ansiSequences());
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        LogEntry e;
        e.level = levelOf(line);
        // Defaults for lines without a usable timestamp; the match below replaces both together.
        e.timestamp = now;
        e.message = line;
        const QRegularExpressionMatch m = stamped.match(line);
        if (m.hasMatch()) {
            const QDateTime t = QDateTime::fromString(m.captured(1), Qt::ISODate);
            // The pattern checks digits only, so "2024-13-40T09:05:03: x" matches but is no date.
            // Such a line keeps its full text and `now`. A valid "2024-06-10T09:05:03: ready"
            // leaves the message "ready".
            if (t.isValid()) {
                e.timestamp = t;
                e.message = m.captured(2);
            }
        }
        e.pid = pid;
        e.appName = appName;
        result.append(e);
    }
    return result;
}

std::optional<QString> cleanVersion(const QString &output)
{
    // PM2 prints its banner before the version the first time it starts its
    // daemon: the version is the last line.
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Searched from the end. Empty lines are already gone, but lines holding only spaces or a
    // carriage return still have to be passed over.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString v = it->trimmed();
        v.remove(QLatin1Char('\r'));
        if (!v.isEmpty()) return v;
    }
    return std::nullopt;
}

} // namespace nodejsparse
