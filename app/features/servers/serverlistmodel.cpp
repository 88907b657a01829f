/*
 * Holds the finished cards as flat rows and answers a view's role lookups from them. setItems
 * swaps in the whole list together with the time it is shown for; data then returns stored fields
 * or derives labels, colours and wording on request. roleNames ties role numbers to the names
 * delegates use, so a new role needs an entry both there and in data.
 */
#include "serverlistmodel.h"

ServerListModel::ServerListModel(QObject *parent) : QAbstractListModel(parent) {}

void ServerListModel::setItems(QList<ServerListItem> items, QDateTime now)
{
    // Compared before the move below replaces the old rows.
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    m_now = std::move(now);
    endResetModel();
    // Sent after the reset has ended, so a reader of count gets the new number; a refresh with as
    // many rows as before sends none.
    if (countChanges) Q_EMIT countChanged();
}

// A flat list: a valid parent is a row, and rows have no children.
int ServerListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

namespace {
QString stateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::connecting: return qtTrId("servers_state_connecting");
    case ConnectionState::connected: return qtTrId("servers_state_connected");
    case ConnectionState::error: return qtTrId("servers_state_error");
    case ConnectionState::disconnected: break;
    }
    return qtTrId("servers_state_disconnected");
}
} // namespace

QVariant ServerListModel::data(const QModelIndex &index, int role) const
{
    // An index kept from a longer list yields an empty value instead of reading past the end.
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const ServerListItem &item = m_items.at(index.row());
    switch (role) {
    case ServerIdRole: return item.id;
    case NameRole: return item.name;
    case AddressRole: return item.host + QLatin1Char(':') + QString::number(item.port);
    case ProtocolRole: return item.protocol;
    case ProtocolLabelRole: return item.protocol.toUpper();
    case ProtocolIconRole: return protocolLook(item.protocol).icon;
    case ProtocolColorRole: return protocolLook(item.protocol).color;
    case IsFavoriteRole: return item.isFavorite;
    case IsConnectedRole: return item.isConnected;
    case ConnectionStateRole: return int(item.connectionState);
    case StateTextRole: return stateText(item.connectionState);
    // Measured against the time given to setItems, so "5m ago" stands still until the next
    // setItems call.
    case DetailRole: return detailLine(item, m_now).text;
    case DetailIsErrorRole: return detailLine(item, m_now).isError;
    default: return {};
    }
}

QHash<int, QByteArray> ServerListModel::roleNames() const
{
    return {
        {ServerIdRole, "serverId"},
        {NameRole, "name"},
        {AddressRole, "address"},
        {ProtocolRole, "protocol"},
        {ProtocolLabelRole, "protocolLabel"},
        {ProtocolIconRole, "protocolIcon"},
        {ProtocolColorRole, "protocolColor"},
        {IsFavoriteRole, "isFavorite"},
        {IsConnectedRole, "isConnected"},
        {ConnectionStateRole, "connectionState"},
        {StateTextRole, "stateText"},
        {DetailRole, "detail"},
        {DetailIsErrorRole, "detailIsError"},
    };
}
