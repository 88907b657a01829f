/*
 * Adds the file browser's route and assembles what its screen works with. For each match the
 * factory reads the server id and the query, then fills two bundles from the registry: one for the
 * screen's state, one for the actions on files. The server link, the dialog presenter and the file
 * picker are new for each screen.
 */
#include "browserlink.h"
#include "compositionroot.h"
#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "featureroutes.h"
#include "features/browser/filebrowserscreenwrapper.h"
#include "features/transfers/transferqueueservice.h"
#include "routepage.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shared/controls/qmlfilepicker.h"

namespace {

QObject *browserWrapper(ServiceRegistry &registry, const RouteMatch &match)
{
    FileBrowserScreenWrapperState::Inputs inputs;
    inputs.serverId = match.params.value(QStringLiteral("serverId"));
    // Only the exact text "false" switches this off. A missing parameter reads as an empty string,
    // which differs from it, so the plain path leaves autoConnect true, and so would
    // "?autoConnect=0".
    inputs.autoConnect = match.query.value(QStringLiteral("autoConnect")) != QLatin1String("false");

    const auto dialogs = std::make_shared<QmlDialogPresenter>();
    FileBrowserScreenWrapperState::Uses uses;
    uses.link = std::make_shared<ServicesBrowserLink>(registry.get(serversProvider),
                                                      registry.get(connectionServiceProvider),
                                                      registry.get(isLoggedInProvider));
    uses.files = registry.get(fileOperationsServiceProvider);
    uses.queue = registry.get(transferQueueServiceProvider);
    uses.settings = registry.get(settingsProvider);
    uses.trustPrompt = registry.get(trustPromptPresenterProvider);
    uses.dialogs = dialogs;
    uses.router = registry.get(appRouterProvider).get();

    // The shared services are copied from `uses`, so the actions and the screen work on the same
    // objects; this has to happen before `uses` is moved below.
    BrowserFileActions::Uses actions;
    actions.files = uses.files;
    actions.queue = uses.queue;
    actions.settings = uses.settings;
    actions.dialogs = dialogs;
    actions.picker = std::make_shared<QmlFilePicker>();
    actions.previews = registry.get(previewPresenterProvider);
    actions.previewService = registry.get(filePreviewServiceProvider);
    actions.properties = registry.get(filePropertiesPresenterProvider);
    actions.groups = registry.get(transferGroupsProvider);
    // Copied out first because C++ does not fix the order in which arguments are evaluated: read
    // in the call itself, actions.groups could already have been moved from.
    const std::shared_ptr<TransferGroups> groups = actions.groups;
    return new FileBrowserScreenWrapper(std::move(inputs), std::move(uses), std::move(actions), groups);
}

} // namespace

void addBrowserRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    // "?autoConnect=false" opens the browser without connecting (the first screen after sign-in).
    routes.add({QStringLiteral("/browser/:serverId"), QStringLiteral("browser"),
                routePage("FileBrowserScreen.qml", "Browser"), RouteTransition::fade,
                [&registry](const RouteMatch &match) { return browserWrapper(registry, match); }});
}
