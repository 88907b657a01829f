/*
 * Adds the Node.js dashboard and the SSH console, both for the server id in the path. The
 * dashboard gets the notifiers of that server and a function that fetches the logs of one process
 * on demand. The console gets the open session's parameters, read once when the screen is built,
 * and a function for its box.
 */
#include "compositionroot.h"
#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "featureroutes.h"
#include "features/console/consoleservice.h"
#include "features/console/sshconsolecontroller.h"
#include "features/nodejs/nodejsdashboardwrapper.h"
#include "routepage.h"

namespace {

QObject *dashboardWrapper(ServiceRegistry &registry, const QString &serverId)
{
    NodeJsDashboardWrapper::Uses uses;
    // Capabilities and processes are watched families keyed by server id: the shared pointers in
    // `uses` keep this server's notifiers from being dropped.
    uses.capabilities = registry.get(nodeCapabilitiesProvider, serverId);
    uses.processes = registry.get(runningProcessesProvider, serverId);
    uses.actions = registry.get(processActionsProvider);
    // The key joins pid, pm2 name and server id, so equal pids on two servers do not share a log.
    // serverId is copied into the lambda, as the reference parameter is gone when the lambda runs.
    uses.logs = [&registry, serverId](qint64 pid, std::optional<QString> pm2Name) {
        return registry.get(processLogsProvider, ProcessLogsKey{pid, pm2Name, serverId});
    };
    uses.router = registry.get(appRouterProvider).get();
    return new NodeJsDashboardWrapper(serverId, std::move(uses));
}

QObject *consoleWrapper(ServiceRegistry &registry, const RouteMatch &match)
{
    const QString serverId = match.params.value(QStringLiteral("serverId"));
    SshConsoleController::Inputs inputs;
    inputs.serverId = serverId;
    // Without "?path=" this is an empty string.
    inputs.initialPath = match.query.value(QStringLiteral("path"));
    // Only the open server's accepted parameters: no password goes anywhere
    // before its identity was accepted when it was opened.
    const std::shared_ptr<ServerSession> session = registry.get(serverSessionProvider);
    // If this server is not the open one, the connection keeps its default value and the
    // parameters of another server are not used for it.
    if (session->isOpen(serverId)) inputs.connection = session->params();
    try {
        // An id the repository does not know leaves the name unset, just as a failed read does.
        if (const auto server = registry.get(serversRepositoryProvider)->getServer(serverId))
            inputs.serverName = server->name;
    } catch (const std::exception &) {
        // Without the list the title shows no name.
    }
    SshConsoleController::Uses uses;
    uses.service = registry.get(consoleServiceProvider);
    // The box is asked for when the controller calls this, not while the screen is being built.
    uses.box = [&registry] { return registry.get(boxProvider, QString::fromLatin1(SshConsoleController::boxName)); };
    uses.trustPrompt = registry.get(trustPromptPresenterProvider);
    uses.router = registry.get(appRouterProvider).get();
    return new SshConsoleController(std::move(inputs), std::move(uses));
}

} // namespace

void addNodejsRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    routes.add({QStringLiteral("/nodejs/:serverId"), QStringLiteral("nodejs"),
                routePage("NodeJsDashboard.qml", "Nodejs"), RouteTransition::slide,
                [&registry](const RouteMatch &match) {
                    return dashboardWrapper(registry, match.params.value(QStringLiteral("serverId")));
                }});
    // The console of the open server, over the browser in a wide window; "?path="
    // gives its first working directory.
    routes.add({QStringLiteral("/console/:serverId"), QStringLiteral("console"),
                routePage("SshConsoleScreen.qml", "Console"), RouteTransition::dialog,
                [&registry](const RouteMatch &match) { return consoleWrapper(registry, match); }});
}
