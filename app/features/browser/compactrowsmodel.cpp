/*
 * Presents the source's rows re-sorted and answers one extra role, detailText, on top of the
 * source's own. Attaching a source looks up its role numbers by name, then starts the sort;
 * lessThan compares keys cached by source row, which the first comparison fills. Signals from the
 * source empty that cache, and a reset looks the roles up again for both sorting and data().
 */
#include "compactrowsmodel.h"

CompactRowsModel::CompactRowsModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
}

void CompactRowsModel::setSourceModel(QAbstractItemModel *source)
{
    for (const auto &connection : std::as_const(m_sourceConnections)) disconnect(connection);
    m_sourceConnections.clear();
    // Keys of the old source must go here: keys() judges them by row count alone, so a new source
    // of equal size would be sorted by the old names.
    forgetKeys();
    QSortFilterProxyModel::setSourceModel(source);
    readRoles();
    if (source) {
        // Roles may only be known once the source has its own source.
        m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, &CompactRowsModel::readRoles);
        // The keys go before the proxy sorts what changed.
        const auto forget = [this] { forgetKeys(); };
        m_sourceConnections << connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, forget);
        m_sourceConnections << connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
        m_sourceConnections << connect(source, &QAbstractItemModel::dataChanged, this, forget);
    }
    // Dynamic sorting keeps an order only once sort() has chosen a column; without this call the
    // rows would stay in source order.
    sort(0);
}

const QList<CompactRowsModel::Key> &CompactRowsModel::keys() const
{
    const QAbstractItemModel *source = sourceModel();
    const int count = source ? source->rowCount() : 0;
    // Equal sizes mean the keys can be used; 0 keys against 5 rows means a refill. A change that
    // keeps the count escapes this test, so the list has to be cleared by the signals.
    if (m_keys.size() == count) return m_keys;
    m_keys.clear();
    m_keys.reserve(count);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = source->index(row, 0);
        m_keys.append({m_folderRole >= 0 && source->data(index, m_folderRole).toBool(),
                       source->data(index, m_nameRole).toString().toLower()});
    }
    return m_keys;
}

void CompactRowsModel::readRoles()
{
    const QAbstractItemModel *source = sourceModel();
    const QHash<int, QByteArray> names = source ? source->roleNames() : QHash<int, QByteArray>();
    const int nameRole = m_nameRole;
    const int folderRole = m_folderRole;
    m_nameRole = names.key("name", -1);
    m_folderRole = names.key("isFolder", -1);
    m_sizeTextRole = names.key("sizeText", -1);
    m_modifiedTextRole = names.key("modifiedText", -1);
    // The extra role must not collide with one of the source's: Qt::UserRole is 256, so the floor
    // is 1256 and the role 1257, while a source role 1300 would make it 1301.
    int highest = Qt::UserRole + 1000;
    for (auto it = names.cbegin(); it != names.cend(); ++it) highest = std::max(highest, it.key());
    m_detailRole = highest + 1;
    forgetKeys();
    // The proxy sorted the reset rows before the roles were known here.
    if ((nameRole != m_nameRole || folderRole != m_folderRole) && source && source->rowCount() > 0) invalidate();
}

bool CompactRowsModel::sortsBefore(bool leftFolder, const QString &leftName, bool rightFolder,
                                   const QString &rightName)
{
    if (leftFolder != rightFolder) return leftFolder;
    // Code-unit order of the lower-cased names, as the rule asks; no locale.
    return leftName.toLower() < rightName.toLower();
}

QString CompactRowsModel::detailFor(bool isFolder, const QString &sizeText, const QString &modifiedText)
{
    if (isFolder) return {};
    QStringList parts;
    if (!sizeText.isEmpty()) parts << sizeText;
    if (!modifiedText.isEmpty()) parts << modifiedText;
    return parts.join(QStringLiteral(" \u00b7 "));
}

bool CompactRowsModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Both indexes belong to the source, so their rows index the keys directly. With no name role
    // known, source order stands.
    if (m_nameRole < 0) return left.row() < right.row();
    const QList<Key> &all = keys();
    const Key &a = all.at(left.row());
    const Key &b = all.at(right.row());
    if (a.isFolder != b.isFolder) return a.isFolder;
    return a.lowerName < b.lowerName;
}

QHash<int, QByteArray> CompactRowsModel::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    names.insert(m_detailRole, "detailText");
    return names;
}

QVariant CompactRowsModel::data(const QModelIndex &index, int role) const
{
    if (role != m_detailRole) return QSortFilterProxyModel::data(index, role);
    // Reads through the base class, which maps the proxy index to the source; a role of -1 gives
    // an empty text, which detailFor leaves out.
    const auto value = [&](int sourceRole) {
        return sourceRole >= 0 ? QSortFilterProxyModel::data(index, sourceRole).toString() : QString();
    };
    const bool folder = m_folderRole >= 0 && QSortFilterProxyModel::data(index, m_folderRole).toBool();
    return detailFor(folder, value(m_sizeTextRole), value(m_modifiedTextRole));
}
