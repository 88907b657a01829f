/*
 * Carries out the Node.js operations on a server by running remote scripts and turning their
 * output into records. Each operation takes its script from nodejscommands, awaits run(), the one
 * way to the transfer engine, and hands the standard output to nodejsparse or pidOf(). Failures to
 * run a script are logged in run() and thrown on; only detectCapabilities() turns them into a
 * result. The start operations also treat a non-zero exit code as a failure. The service keeps no
 * connection or process state, so the caller passes the connection each time.
 */
#include "nodejsservice.h"

#include "base/logging/logger.h"
#include "engine/apierror.h"
#include "engine/transferengine.h"
#include "nodejsparsers.h"

namespace {

QString errorText(const std::exception &e)
{
    // An ApiError has its own text, which is preferred; other exceptions give their what(), read
    // as UTF-8.
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

QString text(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

// For log lines only: a missing value is printed as the word null.
QString orNone(const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); }

// What a failed start said, for the user: its last error line, or the exit code.
QString failureText(const SshCommandResult &r)
{
    // Standard error is looked at first; standard output counts only when the former is blank.
    // With "line one\nmissing script\n" on standard error the result is "missing script".
    for (const QByteArray &stream : {r.stderrData, r.stdoutData}) {
        const QStringList lines = text(stream).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!lines.isEmpty()) return lines.last().trimmed();
    }
    // Both streams were blank, so the number is all there is to show, such as "Exit code: 127".
    return QStringLiteral("Exit code: ") + QString::number(r.exitCode);
}

// The whole output must be one number apart from white space around it: "4242\n" gives 4242, while
// empty output or extra words give none.
std::optional<qint64> pidOf(const QByteArray &output)
{
    bool ok = false;
    const qint64 pid = text(output).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(pid) : std::nullopt;
}

} // namespace

// The engine is not fetched here; run() asks the Lazy holder for it when a command is due.
NodeJsService::NodeJsService(std::shared_ptr<Logger> logger, Lazy<TransferEngine> engine)
    : m_logger(std::move(logger)), m_engine(std::move(engine))
{}

const char *NodeJsService::restartNotSupported()
{
    return "Restart is not supported for non-PM2 processes. Use PM2 for process management with restart "
           "capability.";
}

// Connection and script are taken by value so that the coroutine owns them while it is suspended,
// whatever becomes of the caller's variables.
QCoro::Task<SshCommandResult> NodeJsService::run(ConnectionParams conn, RemoteScript command)
{
    try {
        // The local shared pointer keeps the engine alive until the script has finished.
        const std::shared_ptr<TransferEngine> engine = m_engine();
        co_return co_await engine->executeSshScript(conn, command.script, command.args);
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Remote command failed"), errorText(e));
        // Logged here once for all operations, then passed on, so that the caller still learns of
        // it. A non-zero exit code does not come this way: it is part of the returned result.
        throw;
    }
}

QCoro::Task<NodeCapabilities> NodeJsService::detectCapabilities(ConnectionParams conn)
{
    m_logger->i(QStringLiteral("Detecting Node.js capabilities on ") + conn.host + QLatin1Char(':') +
                QString::number(conn.port));
    try {
        const QList<RemoteScript> commands = nodejscommands::detection();
        // Started together; each runs on the engine's own threads.
        std::vector<QCoro::Task<SshCommandResult>> running;
        for (const RemoteScript &c : commands) running.push_back(run(conn, c));
        QList<QString> outputs;
        // Awaited in the order they were started, so outputs[i] belongs to commands[i] whichever
        // finishes first.
        for (auto &task : running) {
            const SshCommandResult r = co_await std::move(task);
            outputs.append(text(r.stdoutData));
        }
        NodeCapabilities caps;
        // The indexes depend on detection() giving its scripts in this order: Node version, npm
        // version, PM2 version, path of Node. A change there has to be made here too.
        caps.nodeVersion = nodejsparse::cleanVersion(outputs[0]);
        caps.npmVersion = nodejsparse::cleanVersion(outputs[1]);
        caps.pm2Version = nodejsparse::cleanVersion(outputs[2]);
        const QString path = outputs[3].trimmed();
        if (!path.isEmpty()) caps.nodePath = path;
        // PM2 counts as available exactly when it printed a version.
        caps.pm2Available = caps.pm2Version.has_value();
        // Says that the scripts could be run, not that Node.js was found: a server without it ends
        // here with the versions unset.
        caps.detectionSuccessful = true;
        m_logger->i(QStringLiteral("Capabilities detected: Node=") + orNone(caps.nodeVersion) +
                    QStringLiteral(", npm=") + orNone(caps.npmVersion) + QStringLiteral(", PM2=") +
                    orNone(caps.pm2Version));
        co_return caps;
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Capability detection failed"), errorText(e));
        // A failure becomes a value instead of an exception: detectionSuccessful keeps its default
        // false and errorMessage holds the reason. Callers have to look at the flag.
        NodeCapabilities caps;
        caps.errorMessage = errorText(e);
        co_return caps;
    }
}

QCoro::Task<QList<ProcessInfo>> NodeJsService::listProcesses(ConnectionParams conn)
{
    m_logger->i(QStringLiteral("Listing Node.js processes on ") + conn.host + QLatin1Char(':') +
                QString::number(conn.port));
    // Commands are named before each wait: g++ 12 mishandles temporaries inside co_await.
    const RemoteScript list = nodejscommands::pm2List();
    const SshCommandResult pm2 = co_await run(conn, list);
    // Captures `this`, which the coroutine also uses after each wait, so the service must live
    // until the list is returned.
    const auto warn = [this](const QString &w) { m_logger->w(w); };
    // Exit codes are not looked at. If PM2 prints nothing, this list is empty and the plain
    // processes are still listed; an exception from either command ends the whole listing.
    const QList<ProcessInfo> managed =
        nodejsparse::pm2Processes(text(pm2.stdoutData), QDateTime::currentDateTime(), warn);
    const RemoteScript table = nodejscommands::processTable();
    const SshCommandResult ps = co_await run(conn, table);
    const QList<ProcessInfo> plain = nodejsparse::psProcesses(text(ps.stdoutData), warn);
    // PM2-managed processes can turn up in the table as well; merging by pid keeps them from being
    // listed twice.
    const QList<ProcessInfo> all = nodejsparse::mergeProcesses(managed, plain);
    m_logger->i(QStringLiteral("Found ") + QString::number(all.size()) + QStringLiteral(" Node.js processes"));
    co_return all;
}

QCoro::Task<void> NodeJsService::startProcess(ConnectionParams conn, QString script, std::optional<QString> name,
                                              std::optional<QString> cwd, std::optional<QStringList> args)
{
    m_logger->i(QStringLiteral("Starting process: ") + script + QStringLiteral(" (PM2: true)"));
    const RemoteScript command = nodejscommands::pm2Start(script, name, cwd, args);
    const SshCommandResult r = co_await run(conn, command);
    // The script ran, but PM2 refused the start. The text that is logged is also the one thrown,
    // for the user to see.
    if (r.exitCode != 0) {
        m_logger->e(QStringLiteral("PM2 start failed"), failureText(r));
        throw NodeStartFailed(failureText(r).toStdString());
    }
}

// Shared by the nohup and npm starts. The result is the pid the shell printed, or none when the
// output is no number; a missing pid is not treated as a failure.
QCoro::Task<std::optional<qint64>> NodeJsService::startInBackground(ConnectionParams conn, RemoteScript command)
{
    const SshCommandResult r = co_await run(conn, command);
    // Only the folder change can fail before the shell reports the pid.
    if (r.exitCode != 0) {
        m_logger->e(QStringLiteral("Background start failed"), failureText(r));
        throw NodeStartFailed(failureText(r).toStdString());
    }
    co_return pidOf(r.stdoutData);
}

QCoro::Task<std::optional<qint64>> NodeJsService::startProcessNohup(ConnectionParams conn, QString script,
                                                                    std::optional<QString> cwd,
                                                                    std::optional<QString> logFile)
{
    m_logger->i(QStringLiteral("Starting process with nohup: ") + script);
    const RemoteScript command = nodejscommands::nohupStart(script, cwd, logFile);
    // A failed start throws here, so the success message below is logged only for a start that was
    // reported as done, with or without a pid.
    const std::optional<qint64> pid = co_await startInBackground(conn, command);
    m_logger->i(QStringLiteral("Started process with nohup, PID: ") +
                (pid ? QString::number(*pid) : QStringLiteral("null")));
    co_return pid;
}

QCoro::Task<std::optional<qint64>> NodeJsService::startNpmScript(ConnectionParams conn, QString cwd, QString scriptName,
                                                                 std::optional<QString> logFile)
{
    m_logger->i(QStringLiteral("Starting npm script: ") + scriptName + QStringLiteral(" in ") + cwd);
    const RemoteScript command = nodejscommands::npmScript(cwd, scriptName, logFile);
    // Same path as the nohup start; only the script differs, and here the folder is required.
    const std::optional<qint64> pid = co_await startInBackground(conn, command);
    m_logger->i(QStringLiteral("Started npm script, PID: ") + (pid ? QString::number(*pid) : QStringLiteral("null")));
    co_return pid;
}

QCoro::Task<void> NodeJsService::stopProcess(ConnectionParams conn, qint64 pid, std::optional<QString> pm2Name)
{
    m_logger->i(QStringLiteral("Stopping process: PID=") + QString::number(pid) + QStringLiteral(", PM2=") +
                orNone(pm2Name));
    const RemoteScript command = nodejscommands::stop(pid, pm2Name);
    // The result is dropped: returning means that the script was run, and only a failure to run it
    // reaches the caller as an exception.
    co_await run(conn, command);
}

QCoro::Task<void> NodeJsService::restartProcess(ConnectionParams conn, qint64 pid, std::optional<QString> pm2Name)
{
    m_logger->i(QStringLiteral("Restarting process: PID=") + QString::number(pid) + QStringLiteral(", PM2=") +
                orNone(pm2Name));
    // Refused before anything is sent to the server, as the restart script is built from the PM2
    // name alone.
    if (!pm2Name) throw NodeCommandError(restartNotSupported());
    const RemoteScript command = nodejscommands::restart(*pm2Name);
    co_await run(conn, command);
}

QCoro::Task<QList<LogEntry>> NodeJsService::getProcessLogs(ConnectionParams conn, qint64 pid,
                                                           std::optional<QString> pm2Name, int lines)
{
    m_logger->i(QStringLiteral("Getting logs for process ") + QString::number(pid) + QStringLiteral(" (PM2: ") +
                orNone(pm2Name) + QLatin1Char(')'));
    const RemoteScript command = nodejscommands::logs(pid, pm2Name, lines);
    const SshCommandResult r = co_await run(conn, command);
    // Only standard output is read. The PM2 name becomes the appName of each entry, and lines
    // without their own timestamp get the time at which the output arrived, not the time they were
    // written.
    co_return nodejsparse::logEntries(text(r.stdoutData), pid, pm2Name, QDateTime::currentDateTime());
}
