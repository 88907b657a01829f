/*
 * Connects the editor form to the profile list, the router and the connection test, once for
 * adding and once for editing. Each wrapper gives the form callbacks, of which saving runs a
 * coroutine: it builds a profile, awaits the list, then either navigates or reports the error and
 * frees the form for another try. What these coroutines need after the wait is copied beforehand,
 * and a guard tells them whether the wrapper still exists.
 */
#include "servereditorwrappers.h"

#include "connectionservice.h"
#include "core/router/approuter.h"
#include "l10n/l10n.h"
#include "serverbyidnotifier.h"
#include "serversnotifier.h"
#include "shared/controls/vxsnackbar.h"

#include <QPointer>

namespace {

// The editor's test: a throw-away profile named "test", never stored.
std::function<QCoro::Task<bool>(ServerFormData)> testAction(QObject *context,
                                                            std::shared_ptr<ConnectionService> connection)
{
    // Held weakly, while the lambda shares ownership of the connection service: the action does
    // not keep the screen alive.
    QPointer<QObject> screen(context);
    return [screen, connection](ServerFormData form) -> QCoro::Task<bool> {
        const ServerModel profile = serverform::newProfile(form, QStringLiteral("test"));
        const ServerTestForm test{form.authMethod == FormAuth::sshKey, form.keyPath, form.password};
        return _testServerConnection(screen, connection, profile, test);
    };
}

void reportSaveFailure(const std::exception &e)
{
    VXSnackbar::instance()->show(l10n::text("router_error", {{QStringLiteral("message"), QString::fromUtf8(e.what())}}),
                                 VXSnackbar::Error);
}

} // namespace

// ---- adding ----------------------------------------------------------------------

AddServerScreenWrapper::AddServerScreenWrapper(ServerEditorUses uses, QObject *parent)
    : ServerEditorWrapper(parent), m_uses(std::move(uses))
{
    // The lambdas copy the bare pointer, so the router has to outlive the form that calls them.
    AppRouter *router = m_uses.router;
    ServerEditorForm::Actions actions;
    actions.save = [this](ServerFormData form) { saveNew(std::move(form)); };
    actions.cancel = [this] { leave(); };
    actions.test = testAction(this, m_uses.connection);
    actions.signIn = [router] { router->push(QStringLiteral("/login")); };
    actions.createAccount = [router] { router->push(QStringLiteral("/register")); };
    m_form =
        new ServerEditorForm(std::nullopt, m_uses.account.isSignedIn(), std::move(actions), m_uses.sshConfig, this);
}

QCoro::Task<void> AddServerScreenWrapper::saveNew(ServerFormData form)
{
    const QPointer<AddServerScreenWrapper> guard(this);
    // These copies stay usable if the wrapper is destroyed during the wait, and the shared pointer
    // keeps the list alive until the save has finished.
    const auto servers = m_uses.servers;
    AppRouter *router = m_uses.router;
    const ServerModel profile = serverform::newProfile(form);
    try {
        // Made apart from the co_await (g++ 12 and temporaries, see ServerEditorForm::runTest).
        QCoro::Task<SecretsOutcome> task = servers->addServer(profile, serverform::secretsOf(form));
        co_await std::move(task);
    } catch (const std::exception &e) {
        // Comes before the guard check, so a failed save is announced even after the user has left
        // the screen.
        reportSaveFailure(e);
        if (guard) m_form->endSaving();
        co_return;
    }
    if (guard) router->go(QStringLiteral("/browser/") + profile.id);
}

void AddServerScreenWrapper::leave()
{
    if (m_uses.servers->servers().isEmpty())
        m_uses.router->go(QStringLiteral("/"));
    else
        m_uses.router->popOr(QStringLiteral("/servers"));
}

// ---- editing ---------------------------------------------------------------------

EditServerScreenWrapper::EditServerScreenWrapper(ServerEditorUses uses, std::shared_ptr<ServerByIdNotifier> server,
                                                 QObject *parent)
    : ServerEditorWrapper(parent), m_uses(std::move(uses)), m_server(std::move(server))
{
    connect(m_server.get(), &ServerByIdNotifier::changed, this, &EditServerScreenWrapper::update);
    // The list may already be loaded, in which case no signal need follow, so the first look is
    // taken here.
    update();
}

bool EditServerScreenWrapper::isLoading() const { return m_server->isLoading(); }

QString EditServerScreenWrapper::errorText() const
{
    // Once the form exists it stays, and no error takes its place, even if the profile later
    // disappears from the list.
    if (m_server->isLoading() || m_form) return {};
    // Tells a list that failed to load from a loaded list without this id.
    if (m_uses.servers->state().status == ServersNotifier::Status::error)
        return l10n::text("router_error", {{QStringLiteral("message"), m_uses.servers->errorText()}});
    return qtTrId("router_serverNotFound");
}

void EditServerScreenWrapper::update()
{
    // Follows the list even after the form was made, so a save builds on the newest stored
    // version. If the entry disappears, the last known one is kept.
    if (m_server->server()) m_stored = m_server->server();
    // The form is made once: later list changes (a connection time) must not reset what is typed.
    if (!m_form && m_stored) {
        AppRouter *router = m_uses.router;
        ServerEditorForm::Actions actions;
        actions.save = [this](ServerFormData form) { saveChanges(std::move(form)); };
        actions.cancel = [router] { router->popOr(QStringLiteral("/servers")); };
        actions.test = testAction(this, m_uses.connection);
        actions.signIn = [router] { router->push(QStringLiteral("/login")); };
        actions.createAccount = [router] { router->push(QStringLiteral("/register")); };
        m_form = new ServerEditorForm(serverform::formOf(*m_stored), m_uses.account.isSignedIn(), std::move(actions),
                                      std::nullopt, this);
    }
    Q_EMIT changed();
}

QCoro::Task<void> EditServerScreenWrapper::saveChanges(ServerFormData form)
{
    const QPointer<EditServerScreenWrapper> guard(this);
    const auto servers = m_uses.servers;
    AppRouter *router = m_uses.router;
    // m_stored must hold a value here. It does when the form calls this, because the form is only
    // made once a profile was found, and update() never clears it.
    const ServerModel profile = serverform::editedProfile(*m_stored, form);
    try {
        QCoro::Task<SecretsOutcome> task = servers->updateServer(profile, serverform::secretsOf(form));
        co_await std::move(task);
    } catch (const std::exception &e) {
        reportSaveFailure(e);
        if (guard) m_form->endSaving();
        co_return;
    }
    // If the user has already left, going back once more would close some other screen.
    if (guard) router->popOr(QStringLiteral("/servers"));
}
