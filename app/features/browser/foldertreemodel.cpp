/*
 * Flattens the folder tree into rows and tells the view what changed. setTree builds a fresh row
 * list, compares it with the stored one by path, and then either resets the model or reports the
 * changed rows one by one. data reads only the stored rows and m_currentPath, so both must be up
 * to date before a signal goes out.
 */
#include "foldertreemodel.h"

#include "base/utils/remotename.h"

#include <utility>

namespace {
// Children are not compared, as flatten empties them in each row; hasChildren and the rows that
// follow stand for them.
bool sameRow(const FolderTreeModel::Row &a, const FolderTreeModel::Row &b)
{
    return a.node.name == b.node.name && a.node.path == b.node.path && a.node.isLoading == b.node.isLoading &&
           a.node.isExpanded == b.node.isExpanded && a.depth == b.depth && a.hasChildren == b.hasChildren;
}

void flatten(const QList<FolderTreeItem> &nodes, int depth, QList<FolderTreeModel::Row> &out)
{
    for (const FolderTreeItem &node : nodes) {
        // An explicit empty list is passed because a missing one would make copyWith keep the
        // children; hasChildren therefore has to come from the original node.
        FolderTreeModel::Row row{node.copyWith(QList<FolderTreeItem>{}), depth, !node.children.isEmpty()};
        out.append(std::move(row));
        // Children of a collapsed node stay in the tree but get no rows. An open /a holding /a/b
        // gives /a at depth 0 and /a/b at depth 1.
        if (node.isExpanded) flatten(node.children, depth + 1, out);
    }
}
} // namespace

FolderTreeModel::FolderTreeModel(QObject *parent) : QAbstractListModel(parent) {}

void FolderTreeModel::setTree(const QList<FolderTreeItem> &roots, const QString &currentPath)
{
    QList<Row> rows;
    flatten(roots, 0, rows);
    bool samePaths = rows.size() == m_rows.size();
    for (qsizetype i = 0; samePaths && i < rows.size(); ++i)
        samePaths = rows.at(i).node.path == m_rows.at(i).node.path;
    if (!samePaths) {
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = std::move(rows);
        m_currentPath = currentPath;
        endResetModel();
        if (countChanges) Q_EMIT countChanged();
        return;
    }
    const QString previousPath = std::exchange(m_currentPath, currentPath);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString &path = rows.at(i).node.path;
        // True for just the rows that lose or gain the mark: going from /a to /b flags both of
        // those, while a row matching neither path compares false with false.
        const bool currentMoved = (path == previousPath) != (path == currentPath);
        if (sameRow(rows.at(i), m_rows.at(i)) && !currentMoved) continue;
        m_rows[i] = rows.at(i);
        Q_EMIT dataChanged(index(int(i)), index(int(i)));
    }
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size()) return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case NameRole: return row.node.name;
    case DisplayNameRole: return remotename::forDisplay(row.node.name);
    case PathRole: return row.node.path;
    case DepthRole: return row.depth;
    case HasToggleRole: return row.hasChildren || !row.node.isExpanded;
    case IsLoadingRole: return row.node.isLoading;
    case IsExpandedRole: return row.node.isExpanded;
    case IsCurrentRole: return row.node.path == m_currentPath;
    default: return {};
    }
}

QHash<int, QByteArray> FolderTreeModel::roleNames() const
{
    return {
        {NameRole, "name"},         {DisplayNameRole, "displayName"}, {PathRole, "path"},
        {DepthRole, "depth"},       {HasToggleRole, "hasToggle"},     {IsLoadingRole, "isLoading"},
        {IsExpandedRole, "isExpanded"}, {IsCurrentRole, "isCurrent"},
    };
}
