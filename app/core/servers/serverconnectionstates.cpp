/*
 * Joins each reported state with a copy of the profile found in the current list, keyed by server
 * id, and emits changed() after every update of the map.
 */
#include "serverconnectionstates.h"

ServerConnectionStates::ServerConnectionStates(std::function<QList<ServerModel>()> currentServers)
    : m_currentServers(std::move(currentServers))
{}

ConnectionState ServerConnectionStates::stateOf(const QString &serverId) const
{
    const auto it = m_state.constFind(serverId);
    return it == m_state.constEnd() ? ConnectionState::disconnected : it->connectionState;
}

void ServerConnectionStates::setConnectionState(const QString &serverId, ConnectionState state,
                                                std::optional<QString> errorMessage)
{
    const QList<ServerModel> servers = m_currentServers();
    for (const ServerModel &s : servers) {
        if (s.id != serverId) continue;
        // The message can be moved inside the loop because the function returns right after the
        // first match.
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
