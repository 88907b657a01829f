#include "serverconnectionstates.h"

#include "features/servers/serversnotifier.h"

const Provider<ServerConnectionStates> serverConnectionStatesProvider{
    QStringLiteral("serverConnectionStatesProvider"), Lifetime::watched, [](ServiceRegistry &registry) {
        return std::make_shared<ServerConnectionStates>(registry.get(serversProvider));
    }};

ServerConnectionStates::ServerConnectionStates(std::shared_ptr<ServersNotifier> servers) : m_servers(std::move(servers))
{
}

ConnectionState ServerConnectionStates::stateOf(const QString &serverId) const
{
    const auto it = m_state.constFind(serverId);
    return it == m_state.constEnd() ? ConnectionState::disconnected : it->connectionState;
}

void ServerConnectionStates::setConnectionState(const QString &serverId, ConnectionState state,
                                                std::optional<QString> errorMessage)
{
    const QList<ServerModel> servers = m_servers->servers();
    for (const ServerModel &s : servers) {
        if (s.id != serverId) continue;
        m_state.insert(serverId, ServerWithState{s, state, std::move(errorMessage)});
        Q_EMIT changed();
        return;
    }
}

void ServerConnectionStates::clearAll()
{
    m_state.clear();
    Q_EMIT changed();
}
