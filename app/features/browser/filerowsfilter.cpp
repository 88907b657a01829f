/*
 * Sits between a row model and its view: filterAcceptsRow decides which source rows stay, and data
 * adds the selection answer to what the source reports. Both rely on role numbers that readRoles
 * looks up by name, which is why setSourceModel reads them again for each new source. The
 * selection set is held by reference and belongs to the caller, so it has to outlive this object.
 */
#include "filerowsfilter.h"

FileRowsFilter::FileRowsFilter(const QSet<QString> &selection, QObject *parent)
    : QSortFilterProxyModel(parent), m_selection(selection)
{
    // Rows keep the controller's order; the proxy only filters.
    setDynamicSortFilter(true);
}

void FileRowsFilter::setSourceModel(QAbstractItemModel *source)
{
    QSortFilterProxyModel::setSourceModel(source);
    // Comes after the base call because readRoles asks sourceModel() for the names; the filter
    // then runs again, since rows may have been tested with the old roles.
    readRoles();
    invalidateFilter();
}

void FileRowsFilter::readRoles()
{
    m_nameRole = -1;
    m_searchRole = -1;
    int highest = Qt::UserRole;
    if (QAbstractItemModel *source = sourceModel()) {
        const QHash<int, QByteArray> roles = source->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            if (it.value() == "name") m_nameRole = it.key();
            if (it.value() == "displayName") m_searchRole = it.key();
            highest = std::max(highest, it.key());
        }
    }
    if (m_searchRole < 0) m_searchRole = m_nameRole;
    // One past the highest source role cannot clash with any of them: roles up to UserRole + 10
    // give UserRole + 11 here.
    m_selectedRole = highest + 1;
}

void FileRowsFilter::setQuery(const QString &query)
{
    const QString lower = query.toLower();
    if (lower == m_lowerQuery) return;
    m_lowerQuery = lower;
    invalidateFilter();
}

void FileRowsFilter::selectionChanged()
{
    const int rows = rowCount();
    if (rows > 0) Q_EMIT dataChanged(index(0, 0), index(rows - 1, 0), {m_selectedRole});
}

QHash<int, QByteArray> FileRowsFilter::roleNames() const
{
    QHash<int, QByteArray> roles = QSortFilterProxyModel::roleNames();
    roles.insert(m_selectedRole, "isSelected");
    return roles;
}

QVariant FileRowsFilter::data(const QModelIndex &index, int role) const
{
    if (role == m_selectedRole) {
        if (m_selection.isEmpty() || m_nameRole < 0) return false;
        return m_selection.contains(QSortFilterProxyModel::data(index, m_nameRole).toString());
    }
    return QSortFilterProxyModel::data(index, role);
}

bool FileRowsFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_lowerQuery.isEmpty()) return true;
    // With no text to search in, a non-empty query hides each row.
    if (m_searchRole < 0) return false;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return sourceModel()->data(index, m_searchRole).toString().toLower().contains(m_lowerQuery);
}
