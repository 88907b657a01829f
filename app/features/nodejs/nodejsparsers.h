#pragma once
// Reading what the server's tools print: PM2's JSON process list, the lines
// of `ps aux`, and log lines. Pure functions; what they skip they report
// through `warn` (the service logs it as a warning).
#include "nodejsrecords.h"

#include <QList>
#include <functional>

namespace nodejsparse {

using Warn = std::function<void(const QString &)>;

// The output of `pm2 jlist`, possibly with banner text around the JSON.
// `now`: the moment the uptimes are counted to. Never fails: unreadable
// output gives no processes.
QList<ProcessInfo> pm2Processes(const QString &output, const QDateTime &now, const Warn &warn = {});

// The lines of `ps aux` (header and short lines skipped).
QList<ProcessInfo> psProcesses(const QString &output, const Warn &warn = {});

// PM2 processes first, then the plain ones whose pid no PM2 process has.
QList<ProcessInfo> mergeProcesses(const QList<ProcessInfo> &pm2, const QList<ProcessInfo> &plain);

// The level a line announces ("[error]", "error:", "err:" ...; info otherwise).
ProcessLogLevel levelOf(const QString &line);

// One entry per non-blank line; `now` is the timestamp of lines without one.
// Terminal colour codes (PM2 prints them) are removed first.
QList<LogEntry> logEntries(const QString &output, qint64 pid, const std::optional<QString> &appName,
                           const QDateTime &now);

// The last non-blank line, trimmed (a banner before it is dropped); none when there is none.
std::optional<QString> cleanVersion(const QString &output);

} // namespace nodejsparse
