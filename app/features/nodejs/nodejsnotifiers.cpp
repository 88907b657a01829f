/*
 * Reads a server's Node.js capabilities, process list and process logs asynchronously, and runs
 * the actions that change its processes. Each notifier starts a load in its constructor, and a
 * load stores status and value before it emits changed. Every load takes a new generation number,
 * so an answer overtaken by a later request is dropped, and a guarded pointer ends the coroutine
 * if the object was deleted during the wait. The actions all go through perform, which looks up
 * the connection, tracks busy, error and idle, and reports a success through a callback.
 */
#include "nodejsnotifiers.h"

#include "core/servers/serversession.h"
#include "engine/apierror.h"
#include "nodejsservice.h"

#include <QPointer>

QString nodeErrorText(const std::exception &e)
{
    // ApiError carries its own text for display; other exceptions are shown by their what(), read
    // as UTF-8.
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

namespace {

// The open connection's parameters when it belongs to `serverId`.
std::optional<ConnectionParams> paramsFor(const ServerSession &session, const QString &serverId)
{
    if (!session.isOpen(serverId)) return std::nullopt;
    return session.params();
}

} // namespace

// ---- capabilities ---------------------------------------------------------------

NodeCapabilitiesNotifier::NodeCapabilitiesNotifier(QString serverId, std::shared_ptr<NodeJsService> service,
                                                   std::shared_ptr<ServerSession> session)
    : m_serverId(std::move(serverId)), m_service(std::move(service)), m_session(std::move(session))
{
    // A coroutine runs at once up to its first real wait. Without an open connection load
    // therefore finishes inside this constructor, and its changed signal reaches no listener:
    // owners must read the state after construction.
    load();
}

void NodeCapabilitiesNotifier::refresh()
{
    m_status = AsyncStatus::loading;
    Q_EMIT changed();
    load();
}

QCoro::Task<void> NodeCapabilitiesNotifier::load()
{
    const QPointer<NodeCapabilitiesNotifier> guard(this);
    const int generation = ++m_generation;
    NodeCapabilities caps;
    const auto conn = paramsFor(*m_session, m_serverId);
    if (conn) {
        caps = co_await m_service->detectCapabilities(*conn);
    } else {
        // A missing connection is not an error status here: it is stored as a value that carries
        // the message.
        caps.errorMessage = QString::fromLatin1(serverNotConnected());
    }
    // The guard must be tested first, because m_generation belongs to an object that may no longer
    // exist.
    if (!guard || generation != m_generation) co_return;
    m_value = caps;
    m_status = AsyncStatus::value;
    Q_EMIT changed();
}

// ---- processes ------------------------------------------------------------------

RunningProcessesNotifier::RunningProcessesNotifier(QString serverId, std::shared_ptr<NodeJsService> service,
                                                   std::shared_ptr<ServerSession> session)
    : m_serverId(std::move(serverId)), m_service(std::move(service)), m_session(std::move(session))
{
    m_timer.setInterval(refreshIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &RunningProcessesNotifier::refresh);
    m_timer.start();
    // The first read is not quiet, so its failure is shown.
    load(false);
}

void RunningProcessesNotifier::refresh()
{
    // A periodic read that is still running is not doubled.
    if (m_quietInFlight) return;
    load(true);
}

void RunningProcessesNotifier::forceRefresh()
{
    m_status = AsyncStatus::loading;
    Q_EMIT changed();
    load(false);
}

QCoro::Task<void> RunningProcessesNotifier::load(bool quiet)
{
    const QPointer<RunningProcessesNotifier> guard(this);
    // If a periodic read takes 4 and forceRefresh then takes 5, the answer to 4 no longer matches
    // and is dropped, whichever arrives first.
    const int generation = ++m_generation;
    if (quiet) m_quietInFlight = true;
    QList<ProcessInfo> list;
    QString error;
    bool failed = false;
    try {
        const auto conn = paramsFor(*m_session, m_serverId);
        // Without a connection the list stays empty and the read counts as successful, so the
        // result is an empty list and not an error.
        if (conn) list = co_await m_service->listProcesses(*conn);
    } catch (const std::exception &e) {
        failed = true;
        error = nodeErrorText(e);
    }
    if (!guard) co_return;
    // Cleared before the generation test on purpose of order: an overtaken periodic read would
    // otherwise leave the flag set, and refresh would return early from then on.
    if (quiet) m_quietInFlight = false;
    // A newer read started meanwhile: its answer counts.
    if (generation != m_generation) co_return;
    if (failed) {
        // A failed periodic read emits nothing and leaves status, list and error as they were; the
        // next tick tries again.
        if (quiet) co_return;
        // m_value is not cleared, so the list of an earlier read remains beside the error.
        m_status = AsyncStatus::error;
        m_error = error;
    } else {
        m_status = AsyncStatus::value;
        m_value = list;
        m_error.clear();
    }
    Q_EMIT changed();
}

// ---- logs -----------------------------------------------------------------------

ProcessLogsNotifier::ProcessLogsNotifier(qint64 pid, std::optional<QString> pm2Name, QString serverId,
                                         std::shared_ptr<NodeJsService> service, std::shared_ptr<ServerSession> session)
    : m_pid(pid), m_pm2Name(std::move(pm2Name)), m_serverId(std::move(serverId)), m_service(std::move(service)),
      m_session(std::move(session))
{
    load();
}

void ProcessLogsNotifier::refresh()
{
    m_status = AsyncStatus::loading;
    Q_EMIT changed();
    load();
}

QCoro::Task<void> ProcessLogsNotifier::load()
{
    const QPointer<ProcessLogsNotifier> guard(this);
    const int generation = ++m_generation;
    QList<LogEntry> entries;
    QString error;
    bool failed = false;
    try {
        const auto conn = paramsFor(*m_session, m_serverId);
        if (conn) entries = co_await m_service->getProcessLogs(*conn, m_pid, m_pm2Name);
    } catch (const std::exception &e) {
        failed = true;
        error = nodeErrorText(e);
    }
    if (!guard || generation != m_generation) co_return;
    // A failed read stores an empty list along with its error, unlike the process list above,
    // which keeps its earlier value.
    m_status = failed ? AsyncStatus::error : AsyncStatus::value;
    m_error = error;
    m_value = entries;
    Q_EMIT changed();
}

// ---- actions --------------------------------------------------------------------

ProcessActions::ProcessActions(std::shared_ptr<NodeJsService> service, std::shared_ptr<ServerSession> session,
                               std::function<void(const QString &)> processesChanged)
    : m_service(std::move(service)), m_session(std::move(session)), m_processesChanged(std::move(processesChanged))
{}

// The arguments are taken by value because the coroutine's frame must own them across the wait;
// references to a caller's temporaries could dangle.
QCoro::Task<void> ProcessActions::perform(QString serverId, std::function<QCoro::Task<void>(ConnectionParams)> action)
{
    const QPointer<ProcessActions> guard(this);
    m_state = State::busy;
    m_error.clear();
    Q_EMIT changed();
    try {
        const auto conn = paramsFor(*m_session, serverId);
        // Thrown inside the try, so a missing connection takes the same path as a failed command:
        // error state, signal, then the rethrow.
        if (!conn) throw std::runtime_error(serverNotConnected());
        const ConnectionParams params = *conn;
        co_await action(params);
    } catch (const std::exception &e) {
        if (guard) {
            m_state = State::error;
            m_error = nodeErrorText(e);
            Q_EMIT changed();
        }
        // The caller gets the exception as well, even if this object is gone; the dashboard builds
        // its failure message from it.
        throw;
    }
    if (!guard) co_return;
    // Runs after a success alone, and before the state returns to idle.
    if (m_processesChanged) m_processesChanged(serverId);
    m_state = State::idle;
    Q_EMIT changed();
}

namespace {
using Action = std::function<QCoro::Task<void>(ConnectionParams)>;

// Turns a start that yields a pid into the Task<void> that perform expects. The task is moved into
// this frame, which keeps it alive until it ends; its exceptions still pass through.
QCoro::Task<void> discardPid(QCoro::Task<std::optional<qint64>> start) { co_await std::move(start); }
} // namespace

// Each action is named before the wait: g++ 12 mishandles temporaries inside co_await.
QCoro::Task<void> ProcessActions::startProcess(QString script, std::optional<QString> name, std::optional<QString> cwd,
                                               QString serverId, std::optional<QStringList> args)
{
    // [=] copies this local pointer into the action. Naming m_service inside the lambda would
    // capture this instead, and the service could vanish with the object during the wait.
    const auto service = m_service;
    const Action action = [=](ConnectionParams c) { return service->startProcess(c, script, name, cwd, args); };
    co_await perform(serverId, action);
}

QCoro::Task<void> ProcessActions::startProcessNohup(QString script, std::optional<QString> cwd,
                                                    std::optional<QString> logFile, QString serverId)
{
    const auto service = m_service;
    const Action action = [=](ConnectionParams c) {
        return discardPid(service->startProcessNohup(c, script, cwd, logFile));
    };
    co_await perform(serverId, action);
}

QCoro::Task<void> ProcessActions::startNpmScript(QString cwd, QString scriptName, std::optional<QString> logFile,
                                                 QString serverId)
{
    const auto service = m_service;
    const Action action = [=](ConnectionParams c) {
        return discardPid(service->startNpmScript(c, cwd, scriptName, logFile));
    };
    co_await perform(serverId, action);
}

QCoro::Task<void> ProcessActions::stopProcess(qint64 pid, std::optional<QString> pm2Name, QString serverId)
{
    const auto service = m_service;
    const Action action = [=](ConnectionParams c) { return service->stopProcess(c, pid, pm2Name); };
    co_await perform(serverId, action);
}

QCoro::Task<void> ProcessActions::restartProcess(qint64 pid, std::optional<QString> pm2Name, QString serverId)
{
    const auto service = m_service;
    const Action action = [=](ConnectionParams c) { return service->restartProcess(c, pid, pm2Name); };
    co_await perform(serverId, action);
}
