/*
 * Registers the "/transfers" route and builds the object behind its page each time the route's
 * factory runs. The factory takes the queue, router, groups and server list out of the registry
 * and hands them to a TransfersScreenState as pointers and callbacks. Later changes of groups or
 * servers reach that state through signal connections that end with it.
 */
#include "featureroutes.h"

#include "core/router/approuter.h"
#include "core/router/routetable.h"
#include "core/transfers/transfergroups.h"
#include "features/servers/serversnotifier.h"
#include "features/transfers/transferqueueservice.h"
#include "features/transfers/transfersscreenstate.h"
#include "routepage.h"
#include "shared/controls/qmldialogpresenter.h"
#include "shell/compositionroot.h"

namespace {

QHash<QString, QString> serverNames(const ServersNotifier &servers)
{
    QHash<QString, QString> names;
    for (const ServerModel &server : servers.servers()) names.insert(server.id, server.name);
    return names;
}

QObject *transfersScreenState(ServiceRegistry &registry)
{
    TransfersScreenState::Uses uses;
    uses.queue = registry.get(transferQueueServiceProvider).get();
    uses.dialogs = std::make_shared<QmlDialogPresenter>();
    AppRouter *router = registry.get(appRouterProvider).get();
    uses.back = [router] { router->popOr(QStringLiteral("/servers")); };
    // Folder transfers show as one tile per section.
    const std::shared_ptr<TransferGroups> groups = registry.get(transferGroupsProvider);
    // Copied out because `uses` is moved into the state below; the callback needs its own pointer,
    // which does not keep the queue alive.
    TransferQueue *queue = uses.queue;
    uses.groups = [groups] { return toTransferItemGroups(groups->groups()); };
    // The four lists are read when the callback runs, so prune() gets the ids of that moment: a
    // record counts as known whether it is active, queued, paused or in the history.
    uses.historyDropped = [groups, queue] {
        QStringList known;
        for (const auto &list : {queue->activeTransfers(), queue->queuedTransfers(), queue->pausedTransfers(),
                                 queue->historyTransfers()})
            for (const TransferModel &record : list) known.append(record.id);
        groups->prune(known);
    };
    auto *state = new TransfersScreenState(std::move(uses));
    QObject::connect(groups.get(), &TransferGroups::groupChanged, state, [state] { state->refresh(); });
    // The names follow the saved server list while the screen is shown.
    const std::shared_ptr<ServersNotifier> servers = registry.get(serversProvider);
    // Set once by hand, since the connection below only brings later changes.
    state->setServerNames(serverNames(*servers));
    QObject::connect(servers.get(), &ServersNotifier::changed, state,
                     [state, servers] { state->setServerNames(serverNames(*servers)); });
    return state;
}

} // namespace

void addTransfersRoutes(RouteTable &routes, ServiceRegistry &registry)
{
    // The factory keeps a reference to the registry, which must therefore outlive it.
    routes.add({QStringLiteral("/transfers"), QStringLiteral("transfers"),
                routePage("TransfersScreen.qml", "Transfers"), RouteTransition::slide,
                [&registry](const RouteMatch &) { return transfersScreenState(registry); }});
}
