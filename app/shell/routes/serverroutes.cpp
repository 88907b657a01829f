/*
 * Adds the server list and the server editor. Adding and editing share one QML page and differ in
 * the wrapper behind it. editorUses() gathers what both wrappers need; the edit route then drops
 * the SSH import and adds the notifier of the server named in the path. Services are looked up
 * when a factory runs, those of the account link only when its functions are called.
 */
#include "featureroutes.h"

#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "features/auth/authnotifier.h"
#include "features/servers/serverbyidnotifier.h"
#include "features/servers/servereditorwrappers.h"
#include "features/servers/serverslistscreenwrapper.h"
#include "routepage.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shell/compositionroot.h"

#include <QDir>

namespace {

AccountLink accountLink(ServiceRegistry &registry)
{
    // Both functions go back to the registry at each call, so a screen that stays open reads the
    // current sign-in value and not the one from its creation.
    return AccountLink{[&registry] { return registry.get(isLoggedInProvider)->value(); },
                       [&registry] { return registry.get(authProvider)->logout(); }};
}

// The user's OpenSSH client configuration, read only when the import is asked for.
SshConfigReader userSshConfig()
{
    const QString home = QDir::homePath();
    // The home folder is passed beside the path, for example "/home/dev/.ssh/config" with
    // "/home/dev". If USER is not set, the last argument is an empty string.
    return SshConfigReader(home + QStringLiteral("/.ssh/config"), home, qEnvironmentVariable("USER"));
}

ServerEditorUses editorUses(ServiceRegistry &registry)
{
    // The values are matched by position, so a member moved or inserted in ServerEditorUses needs
    // the same change here.
    return ServerEditorUses{registry.get(serversProvider), registry.get(connectionServiceProvider),
                            registry.get(appRouterProvider).get(), accountLink(registry), userSshConfig()};
}

} // namespace

void addServerRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    routes.add({QStringLiteral("/servers"), QStringLiteral("servers"), routePage("ServersListScreen.qml", "Servers"),
                RouteTransition::fade, [&registry](const RouteMatch &) -> QObject * {
                    ServersListScreenWrapper::Uses uses;
                    // The list and the connection states are watched: holding them in `uses` keeps
                    // them from being dropped and rebuilt.
                    uses.servers = registry.get(serversProvider);
                    uses.states = registry.get(serverConnectionStatesProvider);
                    uses.connection = registry.get(connectionServiceProvider);
                    uses.router = registry.get(appRouterProvider).get();
                    uses.dialogs = std::make_shared<QmlDialogPresenter>();
                    uses.account = accountLink(registry);
                    return new ServersListScreenWrapper(std::move(uses));
                }});
    routes.add(
        {QStringLiteral("/servers/add"), QStringLiteral("add-server"), routePage("ServerEditorScreen.qml", "Servers"),
         RouteTransition::slide,
         [&registry](const RouteMatch &) -> QObject * { return new AddServerScreenWrapper(editorUses(registry)); }});
    routes.add({QStringLiteral("/servers/:id/edit"), QStringLiteral("edit-server"),
                routePage("ServerEditorScreen.qml", "Servers"), RouteTransition::slide,
                [&registry](const RouteMatch &match) -> QObject * {
                    const QString id = match.params.value(QStringLiteral("id"));
                    ServerEditorUses uses = editorUses(registry);
                    // Editing offers no import, so the reader that editorUses() put in is removed
                    // before `uses` is moved into the wrapper.
                    uses.sshConfig.reset();
                    return new EditServerScreenWrapper(std::move(uses), registry.get(serverByIdProvider, id));
                }});
}
