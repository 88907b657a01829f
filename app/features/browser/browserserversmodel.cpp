/*
 * Keeps a flat list of sidebar servers plus the id of the selected one, and turns a list given to
 * setItems() into model signals. The same ids in the same order become dataChanged for the rows
 * that differ; anything else is a reset. data() works out the selected flag from the stored id, so
 * a change of selection has to be signalled for the rows it touches.
 */
#include "browserserversmodel.h"

#include <utility>

namespace {
// What a row shows of an entry (the tree itself is drawn from its own model).
bool sameRow(const BrowserServerItem &a, const BrowserServerItem &b)
{
    // For the tree, only whether it is empty counts here, because that is all HasTreeRole reports.
    return a.id == b.id && a.name == b.name && a.protocol == b.protocol && a.isConnected == b.isConnected &&
           a.isFavorite == b.isFavorite && a.folderTree.isEmpty() == b.folderTree.isEmpty();
}
} // namespace

BrowserServersModel::BrowserServersModel(QObject *parent) : QAbstractListModel(parent) {}

void BrowserServersModel::setItems(QList<BrowserServerItem> items, const QString &selectedId)
{
    bool sameIds = items.size() == m_items.size();
    for (qsizetype i = 0; sameIds && i < items.size(); ++i) sameIds = items.at(i).id == m_items.at(i).id;
    if (!sameIds) {
        // Taken before items is moved into m_items, after which the two sizes can no longer be
        // compared.
        const bool countChanges = items.size() != m_items.size();
        beginResetModel();
        m_items = std::move(items);
        m_selectedId = selectedId;
        endResetModel();
        if (countChanges) Q_EMIT countChanged();
        return;
    }
    const QString previous = std::exchange(m_selectedId, selectedId);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString &id = items.at(i).id;
        // True for the row losing the selection and the row gaining it: going from "a" to "b", row
        // "a" gives true != false, "b" gives false != true, and "c" is false on both sides.
        const bool selectionMoved = (id == previous) != (id == selectedId);
        if (sameRow(items.at(i), m_items.at(i)) && !selectionMoved) continue;
        m_items[i] = items.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

int BrowserServersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant BrowserServersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size()) return {};
    const BrowserServerItem &item = m_items.at(index.row());
    switch (role) {
    case ServerIdRole: return item.id;
    case NameRole: return item.name;
    case ProtocolRole: return item.protocol;
    case IsConnectedRole: return item.isConnected;
    case IsFavoriteRole: return item.isFavorite;
    case IsSelectedRole: return item.id == m_selectedId;
    case HasTreeRole: return !item.folderTree.isEmpty();
    default: return {};
    }
}

QHash<int, QByteArray> BrowserServersModel::roleNames() const
{
    return {
        {ServerIdRole, "serverId"},   {NameRole, "name"},         {ProtocolRole, "protocol"},
        {IsConnectedRole, "isConnected"}, {IsFavoriteRole, "isFavorite"}, {IsSelectedRole, "isSelected"},
        {HasTreeRole, "hasTree"},
    };
}
