/*
 * Joins the capability and process notifiers of one server to the state numbers, badge texts and
 * row commands of its dashboard. The getters read the notifiers afresh at each call, and the
 * notifiers' signals are passed on so that bindings read them again; the process list is also
 * copied into a row model. Stop and restart are coroutines that take a row, run the shared actions
 * object and report the outcome through notify. They can outlive this object, so after a wait they
 * check a guarded pointer before touching members. Log viewers and start forms are created on
 * demand as children of this object.
 */
#include "nodejsdashboardwrapper.h"

#include "core/router/approuter.h"
#include "l10n/l10n.h"
#include "logviewercontroller.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shared/controls/vxsnackbar.h"
#include "startprocesscontroller.h"

#include <QPointer>

NodeJsDashboardWrapper::NodeJsDashboardWrapper(QString serverId, Uses uses, QObject *parent)
    : QObject(parent), m_serverId(std::move(serverId)), m_uses(std::move(uses)), m_model(new ProcessListModel(this))
{
    connect(m_uses.capabilities.get(), &NodeCapabilitiesNotifier::changed, this,
            &NodeJsDashboardWrapper::capabilitiesChanged);
    connect(m_uses.processes.get(), &RunningProcessesNotifier::changed, this, [this] {
        // The model is filled before the signal goes out, so a handler of processesChanged that
        // looks at the rows finds the same list as the getters.
        m_model->setProcesses(m_uses.processes->value());
        Q_EMIT processesChanged();
    });
    // The notifier starts reading in its own constructor and may have finished before the
    // connection above was made.
    m_model->setProcesses(m_uses.processes->value());
}

NodeJsDashboardWrapper::~NodeJsDashboardWrapper() = default;

void NodeJsDashboardWrapper::setDialogPresenter(std::shared_ptr<DialogPresenter> presenter)
{
    m_dialogs = std::move(presenter);
}

DialogPresenter &NodeJsDashboardWrapper::dialogs()
{
    // The default presenter is made at the first dialog, so one set earlier through
    // setDialogPresenter is used instead and no QML presenter is created.
    if (!m_dialogs) m_dialogs = std::make_shared<QmlDialogPresenter>();
    return *m_dialogs;
}

int NodeJsDashboardWrapper::capabilitiesState() const
{
    const NodeCapabilitiesNotifier &c = *m_uses.capabilities;
    if (c.status() == AsyncStatus::loading) return 0;
    // A detection that ended normally but reports no success counts as failed too. This test comes
    // before the one for nodeVersion, so a failed detection is not shown as Node.js missing.
    if (c.status() == AsyncStatus::error || !c.value().detectionSuccessful) return 1;
    if (!c.value().nodeVersion) return 2;
    return 3;
}

QString NodeJsDashboardWrapper::capabilitiesError() const
{
    const NodeCapabilitiesNotifier &c = *m_uses.capabilities;
    if (c.status() == AsyncStatus::error) return c.error();
    if (c.status() == AsyncStatus::value && !c.value().detectionSuccessful)
        return c.value().errorMessage.value_or(qtTrId("nodejs_failedToDetect"));
    return {};
}

namespace {
QString badgeText(bool active, const std::optional<QString> &version)
{
    if (!active) return qtTrId("nodejs_notInstalled");
    return version.value_or(qtTrId("nodejs_available"));
}
} // namespace

bool NodeJsDashboardWrapper::nodeActive() const { return m_uses.capabilities->value().nodeVersion.has_value(); }
QString NodeJsDashboardWrapper::nodeText() const
{
    return badgeText(nodeActive(), m_uses.capabilities->value().nodeVersion);
}
bool NodeJsDashboardWrapper::npmActive() const { return m_uses.capabilities->value().npmVersion.has_value(); }
QString NodeJsDashboardWrapper::npmText() const
{
    return badgeText(npmActive(), m_uses.capabilities->value().npmVersion);
}
bool NodeJsDashboardWrapper::pm2Active() const
{
    const NodeCapabilities &c = m_uses.capabilities->value();
    // Either sign is enough: with pm2Available set and no version known, the badge is active and
    // reads as available.
    return c.pm2Version.has_value() || c.pm2Available;
}
QString NodeJsDashboardWrapper::pm2Text() const
{
    return badgeText(pm2Active(), m_uses.capabilities->value().pm2Version);
}

int NodeJsDashboardWrapper::processesState() const
{
    const RunningProcessesNotifier &p = *m_uses.processes;
    if (p.status() == AsyncStatus::loading) return 0;
    if (p.status() == AsyncStatus::error) return 1;
    return p.value().isEmpty() ? 2 : 3;
}

QString NodeJsDashboardWrapper::processesError() const
{
    if (m_uses.processes->status() != AsyncStatus::error) return {};
    return l10n::text("nodejs_failedToLoad", {{QStringLiteral("error"), m_uses.processes->error()}});
}

int NodeJsDashboardWrapper::onlineCount() const
{
    if (m_uses.processes->status() != AsyncStatus::value) return -1;
    int n = 0;
    for (const ProcessInfo &p : m_uses.processes->value())
        if (p.status == ProcessStatus::online) ++n;
    return n;
}

void NodeJsDashboardWrapper::back()
{
    // The router is optional and null by default; back then does nothing.
    if (m_uses.router) m_uses.router->popOr(QStringLiteral("/browser/") + m_serverId);
}

void NodeJsDashboardWrapper::refresh()
{
    m_uses.capabilities->refresh();
    m_uses.processes->forceRefresh();
}

void NodeJsDashboardWrapper::retry() { m_uses.capabilities->refresh(); }

void NodeJsDashboardWrapper::notify(const QString &text, int tone, int durationMs)
{
    VXSnackbar::instance()->show(text, tone, durationMs);
    Q_EMIT notified(text, tone);
}

QCoro::Task<bool> NodeJsDashboardWrapper::stopNow(int row)
{
    const QList<ProcessInfo> &list = m_model->processes();
    if (row < 0 || row >= list.size()) co_return false;
    // Copied, not referenced: the periodic refresh can replace the model's list while the dialog
    // is open, and the row could then mean another process. The one named in the question is the
    // one stopped.
    const ProcessInfo process = list.at(row);
    const QPointer<NodeJsDashboardWrapper> guard(this);
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("stop_circle");
    request.title = qtTrId("nodejs_stopProcess_title");
    request.message = l10n::text("nodejs_stopProcess_message", {{QStringLiteral("process"), process.displayName()}});
    request.confirmLabel = qtTrId("nodejs_stop");
    DialogPresenter &presenter = dialogs();
    const bool confirmed = co_await presenter.confirm(request);
    // The dashboard may have been closed while the question was open; nothing is stopped then,
    // even if the answer was yes.
    if (!confirmed || !guard) co_return false;
    // This local share keeps the actions object alive through the wait below, even when the
    // dashboard and its m_uses are destroyed meanwhile.
    const auto actions = m_uses.actions;
    try {
        const QString server = m_serverId;
        co_await actions->stopProcess(process.pid, process.pm2Name, server);
    } catch (const std::exception &e) {
        if (guard)
            notify(l10n::text("nodejs_stopFailed", {{QStringLiteral("error"), nodeErrorText(e)}}), VXSnackbar::Error,
                   4000);
        co_return false;
    }
    if (guard)
        notify(l10n::text("nodejs_stopped", {{QStringLiteral("process"), process.displayName()}}), VXSnackbar::Success,
               2000);
    // Also reached when the dashboard is gone: the stop ran, and just the message is left out.
    co_return true;
}

QCoro::Task<bool> NodeJsDashboardWrapper::restartNow(int row)
{
    const QList<ProcessInfo> &list = m_model->processes();
    if (row < 0 || row >= list.size()) co_return false;
    // As in stopNow, a copy that stays valid when the list changes during the wait. No question is
    // asked before a restart.
    const ProcessInfo process = list.at(row);
    const QPointer<NodeJsDashboardWrapper> guard(this);
    const auto actions = m_uses.actions;
    try {
        const QString server = m_serverId;
        co_await actions->restartProcess(process.pid, process.pm2Name, server);
    } catch (const std::exception &e) {
        if (guard)
            notify(l10n::text("nodejs_restartFailed", {{QStringLiteral("error"), nodeErrorText(e)}}), VXSnackbar::Error,
                   4000);
        co_return false;
    }
    if (guard)
        notify(l10n::text("nodejs_restarting", {{QStringLiteral("process"), process.displayName()}}),
               VXSnackbar::Success, 2000);
    co_return true;
}

LogViewerController *NodeJsDashboardWrapper::openLogs(int row)
{
    const QList<ProcessInfo> &list = m_model->processes();
    if (row < 0 || row >= list.size()) return nullptr;
    const ProcessInfo &p = list.at(row);
    // A reference into the list is enough here, since nothing waits between the lookup and the
    // copy the viewer takes. A row out of range gives null, which the caller must expect.
    return new LogViewerController(p, m_uses.logs(p.pid, p.pm2Name), this);
}

StartProcessController *NodeJsDashboardWrapper::newStartForm()
{
    const bool pm2 = m_uses.capabilities->value().pm2Available;
    return new StartProcessController(m_serverId, pm2, m_uses.actions, this);
}

void NodeJsDashboardWrapper::reportStarted() { notify(qtTrId("nodejs_startedSuccess"), VXSnackbar::Success, 2000); }
