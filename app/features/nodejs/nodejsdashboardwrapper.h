#pragma once
// The route object of "/nodejs/:serverId": everything NodeJsDashboard shows
// and does, from the server's state holders. Back returns to the previous
// screen, or to the server's browser when there is none. Usable without a
// window (tests hand it a scripted DialogPresenter).
#include "logviewercontroller.h"
#include "nodejsnotifiers.h"
#include "processlistmodel.h"
#include "startprocesscontroller.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppRouter;
class DialogPresenter;

class NodeJsDashboardWrapper : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")
    Q_PROPERTY(QString serverId READ serverId CONSTANT)
    // 0 loading, 1 failed (errorTitle/errorText), 2 Node.js not available, 3 ready.
    Q_PROPERTY(int capabilitiesState READ capabilitiesState NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString capabilitiesError READ capabilitiesError NOTIFY capabilitiesChanged)
    // The badges: shown text ("v20.1.0", "Available" or "Not installed") and whether active.
    Q_PROPERTY(bool nodeActive READ nodeActive NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString nodeText READ nodeText NOTIFY capabilitiesChanged)
    Q_PROPERTY(bool npmActive READ npmActive NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString npmText READ npmText NOTIFY capabilitiesChanged)
    Q_PROPERTY(bool pm2Active READ pm2Active NOTIFY capabilitiesChanged)
    Q_PROPERTY(QString pm2Text READ pm2Text NOTIFY capabilitiesChanged)
    // 0 loading, 1 failed (processesError), 2 empty, 3 list.
    Q_PROPERTY(int processesState READ processesState NOTIFY processesChanged)
    Q_PROPERTY(QString processesError READ processesError NOTIFY processesChanged)
    Q_PROPERTY(ProcessListModel *processes READ processes CONSTANT)
    // Processes online; -1 while loading or failed (no pill).
    Q_PROPERTY(int onlineCount READ onlineCount NOTIFY processesChanged)

public:
    struct Uses
    {
        std::shared_ptr<NodeCapabilitiesNotifier> capabilities;
        std::shared_ptr<RunningProcessesNotifier> processes;
        std::shared_ptr<ProcessActions> actions;
        std::function<std::shared_ptr<ProcessLogsNotifier>(qint64 pid, std::optional<QString> pm2Name)> logs;
        AppRouter *router = nullptr;
    };
    NodeJsDashboardWrapper(QString serverId, Uses uses, QObject *parent = nullptr);
    ~NodeJsDashboardWrapper() override;

    void setDialogPresenter(std::shared_ptr<DialogPresenter> presenter);

    QString serverId() const { return m_serverId; }
    int capabilitiesState() const;
    QString capabilitiesError() const;
    bool nodeActive() const;
    QString nodeText() const;
    bool npmActive() const;
    QString npmText() const;
    bool pm2Active() const;
    QString pm2Text() const;
    int processesState() const;
    QString processesError() const;
    ProcessListModel *processes() const { return m_model; }
    int onlineCount() const;

    Q_INVOKABLE void back();
    // Capabilities again and a forced reload of the list.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void stop(int row) { stopNow(row); }
    Q_INVOKABLE void restart(int row) { restartNow(row); }
    // The log viewer of a row's process (owned by the caller's dialog; deleted with it).
    Q_INVOKABLE LogViewerController *openLogs(int row);
    Q_INVOKABLE StartProcessController *newStartForm();
    // After the start dialog closed with a started process.
    Q_INVOKABLE void reportStarted();

    // After the confirmation; true when the stop ran. The outcome is notified.
    QCoro::Task<bool> stopNow(int row);
    QCoro::Task<bool> restartNow(int row);

Q_SIGNALS:
    void capabilitiesChanged();
    void processesChanged();
    // A transient message for the user (also shown by the snackbar); tone as VXSnackbar's.
    void notified(const QString &text, int tone);

private:
    void notify(const QString &text, int tone, int durationMs);
    DialogPresenter &dialogs();

    QString m_serverId;
    Uses m_uses;
    ProcessListModel *m_model;
    std::shared_ptr<DialogPresenter> m_dialogs;
};
