#pragma once
// Node.js processes on an SSH server, without any agent there: every
// operation runs POSIX sh scripts through the engine's script path (values as
// positional parameters, see nodejscommands.h) and reads what they print.
// Every operation takes the parameters of the open connection. Engine
// failures are logged and propagate, except in detection, which never fails.
#include "base/lifetimes/lazy.h"
#include "engine/enginerecords.h"
#include "nodejscommands.h"
#include "nodejsrecords.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class Logger;
class TransferEngine;

// A start command that ran and failed on the server (its exit code was not 0).
class NodeStartFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class NodeJsService
{
public:
    NodeJsService(std::shared_ptr<Logger> logger, Lazy<TransferEngine> engine);

    static constexpr int defaultLogLines = 100;

    QCoro::Task<NodeCapabilities> detectCapabilities(ConnectionParams conn);
    QCoro::Task<QList<ProcessInfo>> listProcesses(ConnectionParams conn);
    // PM2 start. A command that exits with a non-zero code fails with NodeStartFailed.
    QCoro::Task<void> startProcess(ConnectionParams conn, QString script, std::optional<QString> name,
                                   std::optional<QString> cwd, std::optional<QStringList> args);
    // Background starts: the pid the shell reported, or none.
    QCoro::Task<std::optional<qint64>> startProcessNohup(ConnectionParams conn, QString script,
                                                         std::optional<QString> cwd, std::optional<QString> logFile);
    QCoro::Task<std::optional<qint64>> startNpmScript(ConnectionParams conn, QString cwd, QString scriptName,
                                                      std::optional<QString> logFile);
    // The exit code of stop and restart is not examined.
    QCoro::Task<void> stopProcess(ConnectionParams conn, qint64 pid, std::optional<QString> pm2Name);
    QCoro::Task<void> restartProcess(ConnectionParams conn, qint64 pid, std::optional<QString> pm2Name);
    QCoro::Task<QList<LogEntry>> getProcessLogs(ConnectionParams conn, qint64 pid, std::optional<QString> pm2Name,
                                                int lines = defaultLogLines);

    static const char *restartNotSupported();

private:
    QCoro::Task<SshCommandResult> run(ConnectionParams conn, RemoteScript command);
    QCoro::Task<std::optional<qint64>> startInBackground(ConnectionParams conn, RemoteScript command);

    std::shared_ptr<Logger> m_logger;
    Lazy<TransferEngine> m_engine;
};
