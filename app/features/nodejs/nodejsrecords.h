#pragma once
// The records of the Node.js service: one process, what a server offers, one
// log line. Immutable values with equality and a JSON form whose keys are the
// field names (enumerations as their names).
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class ProcessStatus { online, stopped, errored, launching, stopping };

QString processStatusName(ProcessStatus status);
// Unknown names read as stopped.
ProcessStatus processStatusFromName(const QString &name);

struct ProcessInfo
{
    qint64 pid = 0; // 0 when PM2 reports none
    QString name;
    QString script;
    ProcessStatus status = ProcessStatus::stopped;
    double cpu = 0;               // percent
    qint64 memory = 0;            // resident bytes
    std::optional<qint64> uptime; // seconds (PM2 only)
    std::optional<QString> pm2Id;
    std::optional<QString> pm2Name; // set for PM2-managed processes
    std::optional<QDateTime> startedAt;
    std::optional<int> restarts;
    std::optional<QString> user;
    std::optional<QString> args;
    std::optional<QString> cwd;

    bool isPm2() const { return pm2Id.has_value() || pm2Name.has_value(); }
    // pm2Name, else the last "/"-separated component of the script.
    QString displayName() const;
    // "-", "45s", "12m", "3h 7m", "2d 5h".
    QString uptimeDisplay() const;
    // Two decimals from 1 GiB on, one below.
    QString memoryDisplay() const;
    // One decimal and "%".
    QString cpuDisplay() const;

    QJsonObject toJson() const;
    static ProcessInfo fromJson(const QJsonObject &json);
    bool operator==(const ProcessInfo &) const = default;
};

struct NodeCapabilities
{
    std::optional<QString> nodeVersion;
    std::optional<QString> npmVersion;
    bool pm2Available = false;
    std::optional<QString> pm2Version;
    std::optional<QString> nodePath;
    bool detectionSuccessful = false;
    std::optional<QString> errorMessage;

    QJsonObject toJson() const;
    static NodeCapabilities fromJson(const QJsonObject &json);
    bool operator==(const NodeCapabilities &) const = default;
};

// The level of a log line (named apart from the application logger's levels).
enum class ProcessLogLevel { info, warn, error, debug };

QString processLogLevelName(ProcessLogLevel level);
// "INFO", "WARN", "ERROR", "DEBUG".
QString processLogLevelLabel(ProcessLogLevel level);

struct LogEntry
{
    QDateTime timestamp;
    ProcessLogLevel level = ProcessLogLevel::info;
    QString message;
    std::optional<QString> source;
    qint64 pid = 0;
    std::optional<QString> appName;

    // "2024-06-10 09:05:03" (local time of the timestamp).
    QString formattedTimestamp() const;

    QJsonObject toJson() const;
    static LogEntry fromJson(const QJsonObject &json);
    bool operator==(const LogEntry &) const = default;
};
