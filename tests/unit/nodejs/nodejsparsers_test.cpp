// What the service reads from PM2's JSON, `ps aux` lines and log lines, and
// the records' derived texts.
#include "features/nodejs/nodejsparsers.h"

#include <gtest/gtest.h>

using namespace nodejsparse;

namespace {
// A fixed clock makes uptimes exact. It is also the time given to log lines without one of their
// own, so the log test can tell the two kinds apart.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1718000000000);
}

TEST(Pm2Json, ReadsProcessesAndToleratesMissingObjects)
{
    // The JSON sits between a daemon message and trailing text. That message itself starts with a
    // bracket, so the parser cannot simply begin at the first "[" it meets.
    const QString out = QStringLiteral(
        "[PM2] Spawning PM2 daemon\n"
        R"([{"pid":1234,"name":"api","pm_id":0,"pm2_env":{"pm_exec_path":"/srv/api/index.js","status":"ERRORED",)"
        R"("pm_uptime":1717999990000,"restart_time":6,"pm_cwd":"/srv/api"},"monit":{"cpu":1.5,"memory":2048}},)"
        R"({"pm_id":"7"},)"
        R"({"pid":0,"name":"w","pm2_env":{"status":"waiting restart"}}])"
        "\ntrailing text");
    std::vector<QString> warnings;
    const auto list = pm2Processes(out, kNow, [&](const QString &w) { warnings.push_back(w); });
    ASSERT_EQ(list.size(), 3);
    const ProcessInfo &a = list[0];
    EXPECT_EQ(a.pid, 1234);
    EXPECT_EQ(a.name, "api");
    EXPECT_EQ(a.script, "/srv/api/index.js");
    // The status is matched without regard to case: the input says "ERRORED".
    EXPECT_EQ(a.status, ProcessStatus::errored);
    EXPECT_DOUBLE_EQ(a.cpu, 1.5);
    EXPECT_EQ(a.memory, 2048);
    // `pm_uptime` is the start time in milliseconds, so the uptime is (1718000000000 -
    // 1717999990000) / 1000 = 10 seconds.
    EXPECT_EQ(a.uptime, 10);
    // `pm_id` may be a number or a string. Both end up as text: 0 gives "0" here and "7" stays "7"
    // in the next entry.
    EXPECT_EQ(a.pm2Id, "0");
    EXPECT_EQ(a.pm2Name, "api");
    EXPECT_EQ(a.restarts, 6);
    EXPECT_EQ(a.cwd, "/srv/api");
    // No pm2_env, no monit, no name.
    const ProcessInfo &b = list[1];
    EXPECT_EQ(b.pid, 0);
    EXPECT_EQ(b.name, "unknown");
    EXPECT_EQ(b.script, "");
    EXPECT_EQ(b.status, ProcessStatus::stopped);
    EXPECT_EQ(b.memory, 0);
    // An unknown uptime or restart count stays empty instead of becoming 0, so it can be told from
    // a process that has just started or never restarted. Pid and memory do fall back to 0.
    EXPECT_FALSE(b.uptime);
    EXPECT_EQ(b.pm2Id, "7");
    EXPECT_FALSE(b.restarts);
    EXPECT_EQ(list[2].status, ProcessStatus::stopped); // "waiting restart"
    // Missing objects are normal input and must not be reported. Warnings are kept for JSON that
    // is broken or has elements of the wrong kind.
    EXPECT_TRUE(warnings.empty());
}

TEST(Pm2Json, OutputsWithoutProcesses)
{
    // Text without a complete JSON array or object counts as no processes and is silent. A warning
    // comes only once something that looks like a whole array fails to parse or holds a
    // non-object.
    const struct
    {
        const char *output;
        int count;
        bool warns;
    } cases[] = {
        {"", 0, false},
        {"  []  ", 0, false},
        {"PM2 is not installed", 0, false},
        {"[{\"name\":\"x\"", 0, false},             // no closing bracket
        {"[{\"name\": }]", 0, true},                // broken JSON
        {"{\"pid\":5,\"name\":\"one\"}", 1, false}, // a single object
        {"[1, {\"name\":\"y\"}]", 1, true},         // a non-object element is skipped
        {"\"text\"", 0, false},
        {"[PM2] Spawning PM2 daemon\n[PM2] PM2 Successfully daemonized\n[]", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.output);
        int warnings = 0;
        const auto list = pm2Processes(QString::fromUtf8(c.output), kNow, [&](const QString &) { ++warnings; });
        EXPECT_EQ(list.size(), c.count);
        // Only whether a warning came is compared, not how many, so the parser may report one
        // problem in several steps.
        EXPECT_EQ(warnings > 0, c.warns);
    }
}

TEST(Pm2Json, StatusNames)
{
    // "error" is accepted beside "errored", and a name outside the known ones, such as
    // "one-launch-status", counts as stopped, so an unfamiliar state is not shown as running.
    const std::pair<const char *, ProcessStatus> cases[] = {
        {"online", ProcessStatus::online},       {"ONLINE", ProcessStatus::online},
        {"stopping", ProcessStatus::stopping},   {"stopped", ProcessStatus::stopped},
        {"launching", ProcessStatus::launching}, {"errored", ProcessStatus::errored},
        {"error", ProcessStatus::errored},       {"one-launch-status", ProcessStatus::stopped},
    };
    for (const auto &[name, status] : cases) {
        const QString json =
            QStringLiteral("[{\"name\":\"a\",\"pm2_env\":{\"status\":\"%1\"}}]").arg(QLatin1String(name));
        EXPECT_EQ(pm2Processes(json, kNow).at(0).status, status) << name;
    }
}

TEST(PsAux, Lines)
{
    // Each line has ten columns and then the command, which may contain spaces itself. The header,
    // the line with pid "abc", the short line and the blank one are dropped silently; the
    // unreadable CPU value "n/a" drops its line with the single warning.
    const QString out =
        QStringLiteral("USER         PID %CPU %MEM    VSZ   RSS TTY      STAT START   TIME COMMAND\n"
                       "www       101  2.5  1.0 100 2048 ?  Sl 10:00 0:01 node /srv/app/server.js --port 80\n"
                       "www       102  0.0  1.0 100 x ?  Sl 10:00 0:01 node --inspect\n"
                       "www       103  0.1  1.0 100 10 ?  Sl 10:00 0:01 /usr/bin/node ./worker.mjs\n"
                       "www       abc  0.1  1.0 100 10 ?  Sl 10:00 0:01 node skipped.js\n"
                       "www       104  n/a  1.0 100 10 ?  Sl 10:00 0:01 node warned.js\n"
                       "short line here\n"
                       "\n");
    int warnings = 0;
    const auto list = psProcesses(out, [&](const QString &) { ++warnings; });
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].pid, 101);
    EXPECT_EQ(list[0].user, "www");
    EXPECT_DOUBLE_EQ(list[0].cpu, 2.5);
    // `ps` gives the resident size in KiB, and the record holds bytes: 2048 * 1024 = 2097152.
    EXPECT_EQ(list[0].memory, 2048 * 1024);
    // The name is the script's file name without folder and extension, and the script ends before
    // its own arguments, so "--port 80" is in neither.
    EXPECT_EQ(list[0].name, "server");
    EXPECT_EQ(list[0].script, "/srv/app/server.js");
    EXPECT_EQ(list[0].status, ProcessStatus::online);
    EXPECT_FALSE(list[0].pm2Name);
    // With options only there is no script file, so the name falls back to "node" and the script
    // to the whole command.
    EXPECT_EQ(list[1].name, "node");
    EXPECT_EQ(list[1].script, "node --inspect");
    // An unreadable memory column costs only that value: "x" becomes 0 and the process stays in
    // the list, unlike an unreadable CPU column.
    EXPECT_EQ(list[1].memory, 0);
    EXPECT_EQ(list[2].name, "worker");
    EXPECT_EQ(list[2].script, "./worker.mjs");
    EXPECT_EQ(warnings, 1);
}

TEST(PsAux, Pm2ProcessesWinOverTheirPlainTwin)
{
    ProcessInfo managed;
    managed.pid = 1234;
    managed.pm2Name = QStringLiteral("api");
    ProcessInfo twin;
    twin.pid = 1234;
    ProcessInfo other;
    other.pid = 99;
    // The PM2 list comes first and wins by pid. The twin with 1234 is dropped because the managed
    // record knows its PM2 name, which restart needs; 99 is appended after it.
    const auto merged = mergeProcesses({managed}, {twin, other});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].pm2Name, "api");
    EXPECT_EQ(merged[1].pid, 99);
}

TEST(LogLines, LevelsAndTimestamps)
{
    // A valid time at the start is cut off the message, with or without a space after its colon,
    // while level words stay in it. Month 13 has the right shape but is no date, so that line is
    // kept whole. Terminal colour codes are removed.
    const struct
    {
        const char *line;
        ProcessLogLevel level;
        const char *message;
        bool stamped;
    } cases[] = {
        {"2024-06-10T09:05:03: Server started", ProcessLogLevel::info, "Server started", true},
        {"2024-06-10T09:05:03:Warning: low memory", ProcessLogLevel::warn, "Warning: low memory", true},
        {"TypeError: x is undefined", ProcessLogLevel::error, "TypeError: x is undefined", false},
        {"[ERROR] boom", ProcessLogLevel::error, "[ERROR] boom", false},
        {"ERR: bad", ProcessLogLevel::error, "ERR: bad", false},
        {"[warn] careful", ProcessLogLevel::warn, "[warn] careful", false},
        {"warn: careful", ProcessLogLevel::warn, "warn: careful", false},
        {"[debug] details", ProcessLogLevel::debug, "[debug] details", false},
        {"Debug: details", ProcessLogLevel::debug, "Debug: details", false},
        {"plain text", ProcessLogLevel::info, "plain text", false},
        {"2024-13-40T99:05:03: not a date", ProcessLogLevel::info, "2024-13-40T99:05:03: not a date", false},
        {"\x1b[32m0|app | \x1b[39mready", ProcessLogLevel::info, "0|app | ready", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const auto entries = logEntries(QString::fromUtf8(c.line), 42, QStringLiteral("app"), kNow);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].level, c.level);
        EXPECT_EQ(entries[0].message, QString::fromUtf8(c.message));
        // Lines without a valid time get `kNow`, so a timestamp that differs from it proves that
        // the line's own time was read.
        EXPECT_EQ(entries[0].timestamp != kNow, c.stamped);
        EXPECT_EQ(entries[0].pid, 42);
        EXPECT_EQ(entries[0].appName, "app");
    }
    const auto first = logEntries(QStringLiteral("2024-06-10T09:05:03: Server started"), 1, std::nullopt, kNow);
    EXPECT_EQ(first[0].formattedTimestamp(), "2024-06-10 09:05:03");
    // Of the five pieces between the line breaks only "a" and "b" count. Empty lines and those
    // with nothing but spaces or a carriage return give no entry.
    EXPECT_EQ(logEntries(QStringLiteral("a\n\n  \r\nb\r\n"), 1, std::nullopt, kNow).size(), 2);
}

TEST(Records, DerivedTexts)
{
    ProcessInfo p;
    // The largest fitting unit leads, at most one smaller unit follows, and the rest is cut off,
    // not rounded. 3599 is 59 minutes and 59 seconds but shows "59m"; 90061 is one day, one hour
    // and 61 seconds, shown as "1d 1h".
    const std::pair<std::optional<qint64>, const char *> uptimes[] = {
        {std::nullopt, "-"}, {45, "45s"}, {3599, "59m"}, {11220, "3h 7m"}, {90061, "1d 1h"}, {190800, "2d 5h"}};
    for (const auto &[u, text] : uptimes) {
        p.uptime = u;
        EXPECT_EQ(p.uptimeDisplay(), QLatin1String(text));
    }
    p.memory = qint64(1.5 * 1073741824.0);
    EXPECT_EQ(p.memoryDisplay(), "1.50 GB");
    p.memory = 42 * 1048576;
    EXPECT_EQ(p.memoryDisplay(), "42.0 MB");
    p.cpu = 3;
    EXPECT_EQ(p.cpuDisplay(), "3.0%");
    p.script = QStringLiteral("/srv/app/server.js");
    // The display name keeps the extension, unlike the `name` taken from `ps`. A PM2 name replaces
    // it as soon as one is set.
    EXPECT_EQ(p.displayName(), "server.js");
    p.pm2Name = QStringLiteral("api");
    EXPECT_EQ(p.displayName(), "api");
    // By now the record has uptime, memory, CPU, script and PM2 name set, so the round trip covers
    // filled optional fields and not only defaults.
    EXPECT_EQ(ProcessInfo::fromJson(p.toJson()), p);
    LogEntry e;
    e.timestamp = QDateTime(QDate(2024, 6, 10), QTime(9, 5, 3));
    e.level = ProcessLogLevel::warn;
    e.message = QStringLiteral("m");
    EXPECT_EQ(LogEntry::fromJson(e.toJson()), e);
    NodeCapabilities c;
    c.nodeVersion = QStringLiteral("v20");
    c.pm2Available = true;
    EXPECT_EQ(NodeCapabilities::fromJson(c.toJson()), c);
    EXPECT_EQ(cleanVersion(QStringLiteral(" v20.1.0\r\n")), "v20.1.0");
    // Output of white space only means no version, not an empty one, so a caller can tell a
    // missing tool by the empty optional.
    EXPECT_FALSE(cleanVersion(QStringLiteral(" \n")));
    // PM2 can print a banner before its version, so the version has to be found behind the other
    // lines and not taken from the first.
    EXPECT_EQ(cleanVersion(QStringLiteral("-------------\n__/\\\\\\__ PM2\n\n6.0.14\n")), "6.0.14");
}
