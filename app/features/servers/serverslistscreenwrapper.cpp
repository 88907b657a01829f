/*
 * Feeds the server list screen and carries out what the user picks there. Signals from the profile
 * list, the connection states and a one-minute timer all end in rebuild, which refills the model
 * and then tells the screen to read its properties again. Simple actions go straight to the
 * router. Deleting and testing are coroutines that may outlast the screen, so they copy what they
 * need out of this object before they first suspend.
 */
#include "serverslistscreenwrapper.h"

#include "connectionservice.h"
#include "core/router/approuter.h"
#include "core/servers/serverconnectionstates.h"
#include "core/trust/runwithtrustprompt.h"
#include "l10n/l10n.h"
#include "serversnotifier.h"
#include "shared/controls/dialogpresenter.h"
#include "shared/controls/signoutflow.h"
#include "shared/controls/vxsnackbar.h"

#include <QPointer>

namespace {
// The relative times of the cards ("5m ago") move on by themselves.
constexpr int refreshMs = 60 * 1000;
} // namespace

ServersListScreenWrapper::ServersListScreenWrapper(Uses uses, QObject *parent)
    : QObject(parent), m_uses(std::move(uses)), m_model(new ServerListModel(this))
{
    // Reads m_uses, not `uses`: the parameter was moved from in the initialiser list.
    connect(m_uses.servers.get(), &ServersNotifier::changed, this, &ServersListScreenWrapper::rebuild);
    connect(m_uses.states.get(), &ServerConnectionStates::changed, this, &ServersListScreenWrapper::rebuild);
    connect(&m_minuteTimer, &QTimer::timeout, this, &ServersListScreenWrapper::rebuild);
    m_minuteTimer.start(refreshMs);
    rebuild();
}

ServersListScreenWrapper::~ServersListScreenWrapper() = default;

bool ServersListScreenWrapper::isLoading() const { return m_uses.servers->isLoading(); }

QString ServersListScreenWrapper::errorText() const
{
    if (m_uses.servers->state().status != ServersNotifier::Status::error) return {};
    return l10n::text("router_error", {{QStringLiteral("message"), m_uses.servers->errorText()}});
}

bool ServersListScreenWrapper::isEmpty() const
{
    // False while loading and after an error, though the model has no rows then either, so an
    // unread list is not shown as an empty one.
    return m_uses.servers->state().status == ServersNotifier::Status::value && m_model->rowCount() == 0;
}

void ServersListScreenWrapper::rebuild()
{
    const QDateTime now = m_uses.clock ? m_uses.clock() : QDateTime::currentDateTime();
    m_model->setItems(buildServerListItems(m_uses.servers->servers(), m_uses.states->state()), now);
    // Sent after the model is refilled, because isEmpty counts its rows; timer ticks send it too,
    // whether or not a value changed.
    Q_EMIT changed();
}

// Returns a copy, so a flow can go on using the profile when the list is reloaded during its
// waits.
std::optional<ServerModel> ServersListScreenWrapper::profile(const QString &id) const
{
    const QList<ServerModel> servers = m_uses.servers->servers();
    for (const ServerModel &s : servers)
        if (s.id == id) return s;
    return std::nullopt;
}

void ServersListScreenWrapper::open(const QString &id) { m_uses.router->go(QStringLiteral("/browser/") + id); }

void ServersListScreenWrapper::add() { m_uses.router->go(QStringLiteral("/servers/add")); }

void ServersListScreenWrapper::edit(const QString &id)
{
    m_uses.router->go(QStringLiteral("/servers/") + id + QStringLiteral("/edit"));
}

void ServersListScreenWrapper::settings() { m_uses.router->push(QStringLiteral("/settings")); }

void ServersListScreenWrapper::transfers() { m_uses.router->push(QStringLiteral("/transfers")); }

void ServersListScreenWrapper::changePassword() { m_uses.router->push(QStringLiteral("/change-password")); }

void ServersListScreenWrapper::recoveryKey() { m_uses.router->push(QStringLiteral("/recovery-key-setup")); }

// The task is dropped, not cancelled: a QCoro task starts at the call and runs on after its handle
// is gone.
void ServersListScreenWrapper::remove(const QString &id) { removeServer(id); }

void ServersListScreenWrapper::test(const QString &id) { testServer(id); }

void ServersListScreenWrapper::signOut() { signOutNow(); }

// The id is taken by value, as the coroutine may resume after the caller's string is gone. The
// result is false for an unknown id, a declined dialog and a failed deletion alike.
QCoro::Task<bool> ServersListScreenWrapper::removeServer(QString id)
{
    const std::optional<ServerModel> server = profile(id);
    if (!server) co_return false;
    // Kept alive by the flow, whatever happens to the screen meanwhile.
    const auto servers = m_uses.servers;
    const auto connection = m_uses.connection;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("delete");
    request.title = qtTrId("dialog_deleteServer_title");
    request.message = l10n::text("dialog_deleteServer_messageWithWarning", {{QStringLiteral("name"), server->name}});
    request.confirmLabel = qtTrId("common_delete");
    const auto dialogs = m_uses.dialogs;
    // Tasks are made apart from their co_await: g++ 12 may destroy temporaries of
    // a co_await's full-expression twice.
    QCoro::Task<bool> confirmation = dialogs->confirm(request);
    if (!co_await std::move(confirmation)) co_return false;
    // A deleted profile must not stay open for the browser.
    if (connection->isConnected(id)) connection->disconnect(id);
    try {
        QCoro::Task<void> removal = servers->removeServer(id);
        co_await std::move(removal);
    } catch (const std::exception &e) {
        VXSnackbar::instance()->show(
            l10n::text("router_errorDeleting", {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            VXSnackbar::Error);
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> ServersListScreenWrapper::testServer(QString id)
{
    const std::optional<ServerModel> server = profile(id);
    if (!server) co_return false;
    // Becomes null if the screen is destroyed while the test runs; the services below are instead
    // kept alive by shared pointers.
    const QPointer<QObject> context(this);
    const auto connection = m_uses.connection;
    const auto states = m_uses.states;
    const ServerModel s = *server;
    try {
        // Captures copies, so the action does not depend on this object or its list.
        const std::function<QCoro::Task<bool>()> action = [connection, s] { return connection->connect(s); };
        const std::shared_ptr<TrustPromptPresenter> prompt = connection->trustPrompt();
        QCoro::Task<bool> task = runWithTrustPrompt<bool>(context, action, prompt);
        // Awaited inside the try, so an exception from the trust gate or the connection reaches
        // the handler below. A plain false is passed on without setting the card's state here.
        co_return co_await std::move(task);
    } catch (const std::exception &) {
        // The identity was declined (or changed again): nothing was sent; say so on the card.
        states->setConnectionState(s.id, ConnectionState::error, qtTrId("trust_connectionRefused"));
    }
    co_return false;
}

QCoro::Task<bool> ServersListScreenWrapper::signOutNow()
{
    // No coroutine of its own: the flow's task goes to the caller as it is, with its result and
    // any exception.
    return signoutflow::confirmAndSignOut(m_uses.dialogs, m_uses.router, m_uses.account.signOut);
}
