#pragma once
// Per profile: whether it is connecting, connected, disconnected or in error.
// A profile without an entry counts as disconnected. Fed by the connection
// events (ConnectionService); read by the server list and the sidebar.
#include "servermodel.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

struct ServerWithState
{
    ServerModel server; // the profile when the state was set
    ConnectionState connectionState = ConnectionState::disconnected;
    std::optional<QString> errorMessage;
    bool operator==(const ServerWithState &) const = default;
};

class ServerConnectionStates : public QObject
{
    Q_OBJECT
public:
    // currentServers: the server list as shown now (empty while it loads).
    explicit ServerConnectionStates(std::function<QList<ServerModel>()> currentServers);

    const QHash<QString, ServerWithState> &state() const { return m_state; }
    ConnectionState stateOf(const QString &serverId) const;

    // Nothing changes when no profile of the current list (empty while it is
    // loading) has that id. The message is replaced on every call, so a state
    // set without one clears an earlier message.
    void setConnectionState(const QString &serverId, ConnectionState state,
                            std::optional<QString> errorMessage = std::nullopt);
    void clearAll();

Q_SIGNALS:
    // A new map was published.
    void changed();

private:
    std::function<QList<ServerModel>()> m_currentServers;
    QHash<QString, ServerWithState> m_state;
};
