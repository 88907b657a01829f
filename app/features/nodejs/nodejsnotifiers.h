#pragma once
// The state holders of the Node.js dashboard, one per server (and per
// process for the logs). Each publishes loading, a value or an error and
// emits changed(). They use the open connection only when it belongs to
// their server; otherwise processes and logs are empty and the capabilities
// say "Server not connected".
#include "nodejsrecords.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class NodeJsService;
class ServerSession;
struct ConnectionParams;

enum class AsyncStatus { loading, value, error };

inline const char *serverNotConnected() { return "Server not connected"; }

// What a process's logs are looked up by.
struct ProcessLogsKey
{
    qint64 pid = 0;
    std::optional<QString> pm2Name;
    QString serverId;
    // "pid|name|server" (a missing name differs from an empty one).
    QString text() const
    {
        return QString::number(pid) + QLatin1Char('|') + (pm2Name ? QLatin1Char('=') + *pm2Name : QString()) +
               QLatin1Char('|') + serverId;
    }
};

class NodeCapabilitiesNotifier : public QObject
{
    Q_OBJECT
public:
    NodeCapabilitiesNotifier(QString serverId, std::shared_ptr<NodeJsService> service,
                             std::shared_ptr<ServerSession> session);
    AsyncStatus status() const { return m_status; }
    const NodeCapabilities &value() const { return m_value; }
    const QString &error() const { return m_error; }
    // Shows loading, then detects again.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load();
    QString m_serverId;
    std::shared_ptr<NodeJsService> m_service;
    std::shared_ptr<ServerSession> m_session;
    AsyncStatus m_status = AsyncStatus::loading;
    NodeCapabilities m_value;
    QString m_error;
    int m_generation = 0;
};

class RunningProcessesNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr int refreshIntervalMs = 5000;
    RunningProcessesNotifier(QString serverId, std::shared_ptr<NodeJsService> service,
                             std::shared_ptr<ServerSession> session);
    AsyncStatus status() const { return m_status; }
    const QList<ProcessInfo> &value() const { return m_value; }
    const QString &error() const { return m_error; }
    // Lists again and replaces the list without showing loading; a failure
    // keeps what is shown.
    void refresh();
    // Shows loading, then lists again; a failure is shown.
    void forceRefresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load(bool quiet);
    QString m_serverId;
    std::shared_ptr<NodeJsService> m_service;
    std::shared_ptr<ServerSession> m_session;
    QTimer m_timer;
    AsyncStatus m_status = AsyncStatus::loading;
    QList<ProcessInfo> m_value;
    QString m_error;
    int m_generation = 0;
    bool m_quietInFlight = false;
};

class ProcessLogsNotifier : public QObject
{
    Q_OBJECT
public:
    ProcessLogsNotifier(qint64 pid, std::optional<QString> pm2Name, QString serverId,
                        std::shared_ptr<NodeJsService> service, std::shared_ptr<ServerSession> session);
    AsyncStatus status() const { return m_status; }
    const QList<LogEntry> &value() const { return m_value; }
    const QString &error() const { return m_error; }
    void refresh();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> load();
    qint64 m_pid;
    std::optional<QString> m_pm2Name;
    QString m_serverId;
    std::shared_ptr<NodeJsService> m_service;
    std::shared_ptr<ServerSession> m_session;
    AsyncStatus m_status = AsyncStatus::loading;
    QList<LogEntry> m_value;
    QString m_error;
    int m_generation = 0;
};

// Start, stop and restart for any server; busy while one runs, then idle,
// or the error of the last action (which is also thrown to the caller).
class ProcessActions : public QObject
{
    Q_OBJECT
public:
    enum class State { idle, busy, error };
    // `processesChanged(serverId)`: the server's process list is out of date.
    ProcessActions(std::shared_ptr<NodeJsService> service, std::shared_ptr<ServerSession> session,
                   std::function<void(const QString &)> processesChanged);
    State state() const { return m_state; }
    const QString &error() const { return m_error; }

    QCoro::Task<void> startProcess(QString script, std::optional<QString> name, std::optional<QString> cwd,
                                   QString serverId, std::optional<QStringList> args);
    QCoro::Task<void> startProcessNohup(QString script, std::optional<QString> cwd, std::optional<QString> logFile,
                                        QString serverId);
    QCoro::Task<void> startNpmScript(QString cwd, QString scriptName, std::optional<QString> logFile, QString serverId);
    QCoro::Task<void> stopProcess(qint64 pid, std::optional<QString> pm2Name, QString serverId);
    QCoro::Task<void> restartProcess(qint64 pid, std::optional<QString> pm2Name, QString serverId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> perform(QString serverId, std::function<QCoro::Task<void>(ConnectionParams)> action);
    std::shared_ptr<NodeJsService> m_service;
    std::shared_ptr<ServerSession> m_session;
    std::function<void(const QString &)> m_processesChanged;
    State m_state = State::idle;
    QString m_error;
};

// The text of any failure the Node.js operations raise.
QString nodeErrorText(const std::exception &e);
