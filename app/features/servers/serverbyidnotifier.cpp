/*
 * Keeps one profile in step with the shared list: each change signal of the list leads to a fresh
 * lookup by id, and the result is announced whether or not it differs from the last one.
 */
#include "serverbyidnotifier.h"

#include "serversnotifier.h"

#include "base/utils/signalwait.h"

ServerByIdNotifier::ServerByIdNotifier(std::shared_ptr<ServersNotifier> servers, QString serverId)
    : m_servers(std::move(servers)), m_id(std::move(serverId))
{
    connect(m_servers.get(), &ServersNotifier::changed, this, &ServerByIdNotifier::update);
    update();
}

bool ServerByIdNotifier::isLoading() const { return m_servers->isLoading(); }

void ServerByIdNotifier::update()
{
    std::optional<ServerModel> found;
    const QList<ServerModel> servers = m_servers->servers();
    for (const ServerModel &s : servers) {
        if (s.id == m_id) {
            found = s;
            break;
        }
    }
    m_server = found;
    Q_EMIT changed();
}

QCoro::Task<std::optional<ServerModel>> ServerByIdNotifier::value()
{
    // Keeps this object alive across the suspensions below, provided a shared_ptr owns it; the
    // copy of the list pointer does the same for the list.
    auto self = weak_from_this().lock();
    auto servers = m_servers;
    while (servers->isLoading()) co_await SignalWait::nextEmission(servers.get(), &ServersNotifier::changed);
    // A copy: QCoro moves from an lvalue handed to co_return.
    const std::optional<ServerModel> server = m_server;
    co_return server;
}
