/*
 * Loads the accepted identities and removes one or all of them once the user confirms. The
 * constructor starts the first load; each removal runs as a coroutine that asks, calls the service
 * and then reads the list again. The invokable forget actions pass that coroutine to report, which
 * turns its exceptions into a snackbar.
 */
#include "trustedserverscontroller.h"

#include "core/trust/trustedhostsservice.h"
#include "engine/apierror.h"
#include "l10n/l10n.h"
#include "shared/controls/dialogpresenter.h"
#include "shared/controls/vxsnackbar.h"

#include <QPointer>

TrustedServersController::TrustedServersController(std::shared_ptr<TrustedHostsService> trustedHosts,
                                                   std::shared_ptr<DialogPresenter> dialogs, QObject *parent)
    : QObject(parent), m_entries(new TrustedHostListModel(this)), m_trustedHosts(std::move(trustedHosts)),
      m_dialogs(std::move(dialogs))
{
    reload();
}

TrustedServersController::~TrustedServersController() = default;

QCoro::Task<void> TrustedServersController::reloadNow()
{
    const QPointer<TrustedServersController> guard(this);
    const auto trustedHosts = m_trustedHosts; // the controller may go while we wait
    const QList<TrustedHost> hosts = co_await trustedHosts->all();
    // The guard turns null if the controller was destroyed during the wait, and members must not
    // be touched then.
    if (!guard) co_return;
    // Both copies are replaced before changed() is emitted, in the same order, so a row in the
    // view is also an index into m_hosts.
    m_hosts = hosts;
    m_entries->setHosts(hosts);
    Q_EMIT changed();
}

void TrustedServersController::reload() { reloadNow(); }

// The host is taken by value because a reload may replace m_hosts while the dialog is open.
QCoro::Task<bool> TrustedServersController::forgetHost(TrustedHost host)
{
    const QPointer<TrustedServersController> guard(this);
    const auto trustedHosts = m_trustedHosts; // the controller may go while we wait
    const auto dialogs = m_dialogs;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("delete");
    request.title = qtTrId("trust_forget");
    request.message = l10n::text("trust_forgetConfirm",
                                 {{QStringLiteral("host"), host.host + QLatin1Char(':') + QString::number(host.port)}});
    const bool confirmed = co_await dialogs->confirm(request);
    if (!confirmed) co_return false;
    co_await trustedHosts->forget(host.host, host.kind, host.port);
    // The identity is already forgotten here, so the result is true even when the controller is
    // gone and the reload is skipped.
    if (guard) co_await reloadNow();
    co_return true;
}

QCoro::Task<bool> TrustedServersController::forgetEveryHost()
{
    const QPointer<TrustedServersController> guard(this);
    const auto trustedHosts = m_trustedHosts; // the controller may go while we wait
    const auto dialogs = m_dialogs;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("cleaning_services");
    request.title = qtTrId("trust_forgetAll");
    request.message = qtTrId("trust_forgetAllConfirm");
    const bool confirmed = co_await dialogs->confirm(request);
    if (!confirmed) co_return false;
    co_await trustedHosts->forgetAll();
    if (guard) co_await reloadNow();
    co_return true;
}

QCoro::Task<void> TrustedServersController::report(QCoro::Task<bool> action)
{
    try {
        // No member is used after this wait, so the controller may be gone by then.
        co_await std::move(action);
    } catch (const std::exception &e) {
        // The list stays as it was read last; the user learns why.
        const auto *api = dynamic_cast<const ApiError *>(&e);
        const QString text = api ? api->text() : QString::fromUtf8(e.what());
        VXSnackbar::instance()->show(l10n::text("router_error", {{QStringLiteral("message"), text}}),
                                     VXSnackbar::Error);
    }
}

void TrustedServersController::forget(int index)
{
    // Nothing happens before the first list has arrived or for a row outside it: with 3 hosts,
    // only 0 to 2 pass.
    if (!m_hosts || index < 0 || index >= m_hosts->size()) return;
    report(forgetHost(m_hosts->at(index)));
}

void TrustedServersController::forgetAll() { report(forgetEveryHost()); }
