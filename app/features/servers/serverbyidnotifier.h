#pragma once
// One profile of the list by id: loading until the list is there, then the
// first profile with that id, or none (also none when the list failed).
// Follows every change of the list.
#include "core/servers/servermodel.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class ServersNotifier;

class ServerByIdNotifier : public QObject, public std::enable_shared_from_this<ServerByIdNotifier>
{
    Q_OBJECT
public:
    ServerByIdNotifier(std::shared_ptr<ServersNotifier> servers, QString serverId);

    bool isLoading() const;
    const std::optional<ServerModel> &server() const { return m_server; }

    // Waits for the list, then gives the profile or none.
    QCoro::Task<std::optional<ServerModel>> value();

Q_SIGNALS:
    void changed();

private:
    void update();

    std::shared_ptr<ServersNotifier> m_servers;
    QString m_id;
    std::optional<ServerModel> m_server;
};
