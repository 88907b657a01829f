/*
 * Folds a flat list of transfers into the rows a view shows, with grouped transfers summed into
 * one row and optionally listed below it. Items, groups and the set of expanded ids are the
 * inputs; a change to one of them ends in rebuild, which computes fresh rows with buildRows and
 * lets applyRows turn the difference into model signals. The running and completed totals are then
 * recounted from the items, and their signals go out last. Readers such as data, row and memberIds
 * work on the finished m_rows and never on the inputs.
 */
#include "transferitemsmodel.h"

#include "base/utils/byteformat.h"

#include <QHash>
#include <QSet>

namespace {

QString statusName(TransferItemStatus status)
{
    switch (status) {
    case TransferItemStatus::pending: return QStringLiteral("pending");
    case TransferItemStatus::active: return QStringLiteral("active");
    case TransferItemStatus::paused: return QStringLiteral("paused");
    case TransferItemStatus::completed: return QStringLiteral("completed");
    case TransferItemStatus::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("failed");
}

// The status a group shows: what still needs the user's attention first.
int groupRank(TransferItemStatus status)
{
    // The lower rank wins when buildRows merges members. Completed (4) with failed (3) gives
    // failed, and a pending member (1) then turns the group pending; a group reads completed when
    // all its members are.
    switch (status) {
    case TransferItemStatus::active: return 0;
    case TransferItemStatus::pending: return 1;
    case TransferItemStatus::paused: return 2;
    case TransferItemStatus::failed: return 3;
    case TransferItemStatus::completed: return 4;
    }
    return 4;
}

// Whole percent, cut: integer arithmetic, so 29 of 100 stays 29.
int percentOf(qint64 transferred, qint64 total)
{
    // A total below 1 would divide by zero or mean nothing. Multiplying before dividing keeps the
    // fraction: 2 of 3 is 200 / 3 = 66, whereas 2 / 3 first would give 0.
    if (total < 1 || transferred <= 0) return 0;
    return int(transferred * 100 / total);
}

double progressOf(qint64 transferred, qint64 total)
{
    if (total < 1) return 0;
    return qBound(0.0, double(transferred) / double(total), 1.0);
}

QString sizeText(const TransferItemData &item)
{
    // Once a byte has moved both figures are shown; with no bytes moved and no known total the
    // text is empty.
    if (item.transferredBytes > 0)
        return ByteFormat::size(double(item.transferredBytes)) + QStringLiteral(" / ")
               + ByteFormat::size(double(item.totalBytes));
    if (item.totalBytes > 0) return ByteFormat::size(double(item.totalBytes));
    return {};
}

} // namespace

QList<TransferItemGroup> toTransferItemGroups(const QList<TransferGroup> &groups)
{
    QList<TransferItemGroup> out;
    out.reserve(groups.size());
    // The braces fill TransferItemGroup by position, so the values must follow its field order.
    for (const TransferGroup &g : groups) out.append(TransferItemGroup{g.id, g.name, g.direction, g.transferIds});
    return out;
}

TransferItemsModel::TransferItemsModel(QObject *parent) : KeyedListModel(parent) {}

void TransferItemsModel::setItems(QList<TransferItemData> items)
{
    // There is no equality check here as in setGroups; applyRows compares row by row and signals
    // just the differences.
    m_items = std::move(items);
    rebuild();
}

void TransferItemsModel::setGroups(QList<TransferItemGroup> groups)
{
    if (groups == m_groups) return;
    m_groups = std::move(groups);
    rebuild();
}

QList<TransferItemsModel::Row> TransferItemsModel::buildRows() const
{
    // If two groups list the same transfer, the later group takes it, because insert overwrites
    // the earlier index.
    QHash<QString, int> groupOf; // transfer id -> index in m_groups
    for (int g = 0; g < m_groups.size(); ++g)
        for (const QString &id : m_groups[g].transferIds) groupOf.insert(id, g);

    QList<Row> rows;
    rows.reserve(m_items.size());
    // A group enters here at its first member, which fixes its place. With items a, x, b and a
    // group of a and b, the rows are the group and then x.
    QHash<int, int> groupRow; // index in m_groups -> index in rows
    QSet<QString> seen;
    for (const TransferItemData &item : m_items) {
        // A repeated id would be summed twice into its group and would break the unique keys
        // applyRows relies on.
        if (seen.contains(item.id)) continue; // an id is one row
        seen.insert(item.id);
        const auto g = groupOf.constFind(item.id);
        if (g == groupOf.cend()) {
            rows.append(Row{item, false, {item.id}});
            continue;
        }
        const auto at = groupRow.constFind(*g);
        if (at == groupRow.cend()) {
            const TransferItemGroup &group = m_groups[*g];
            Row row;
            // The first member seeds the sums and the status, so the merging below handles the
            // second member onwards.
            row.isGroup = true;
            row.item.id = group.groupId;
            row.item.fileName = group.folderName;
            row.item.direction = group.direction;
            row.item.status = item.status;
            row.item.totalBytes = item.totalBytes;
            row.item.transferredBytes = item.transferredBytes;
            // Speed counts for active members alone, so a value left on a paused or finished
            // transfer does not inflate the group.
            row.item.speedBytesPerSecond = item.status == TransferItemStatus::active ? item.speedBytesPerSecond : 0;
            row.item.errorMessage = item.errorMessage;
            row.memberIds = {item.id};
            groupRow.insert(*g, int(rows.size()));
            rows.append(row);
            continue;
        }
        // The reference stays valid because nothing is appended to rows for the rest of this pass.
        Row &row = rows[*at];
        row.memberIds.append(item.id);
        row.item.totalBytes += item.totalBytes;
        row.item.transferredBytes += item.transferredBytes;
        if (item.status == TransferItemStatus::active) row.item.speedBytesPerSecond += item.speedBytesPerSecond;
        if (groupRank(item.status) < groupRank(row.item.status)) row.item.status = item.status;
        // A message already held is kept, and blank ones from later members are passed over.
        if (!row.item.errorMessage && item.errorMessage && !item.errorMessage->trimmed().isEmpty())
            row.item.errorMessage = item.errorMessage;
    }
    // A group's error shows only while the group as a whole reads failed.
    for (Row &row : rows)
        if (row.isGroup && row.item.status != TransferItemStatus::failed) row.item.errorMessage.reset();
    if (m_expanded.isEmpty()) return rows;

    // Expanded groups list their files below them.
    QHash<QString, const TransferItemData *> byId;
    // The pointers lead into m_items, which this const method leaves unchanged until it returns.
    for (const TransferItemData &item : m_items) byId.insert(item.id, &item);
    QList<Row> withFiles;
    withFiles.reserve(rows.size());
    for (Row &row : rows) {
        const bool expanded = row.isGroup && m_expanded.contains(row.item.id);
        // Set before the row is copied into withFiles, so the copy carries the flag.
        row.isExpanded = expanded;
        withFiles.append(row);
        if (!expanded) continue;
        // Each member id was taken from m_items, so the lookup finds an item and the pointer is
        // not null. Depth 1 marks the file as listed under its group.
        for (const QString &id : std::as_const(row.memberIds))
            withFiles.append(Row{*byId.value(id), false, {id}, false, 1});
    }
    return withFiles;
}

// Callers must store their new input before calling this, since the rows are derived from the
// members.
void TransferItemsModel::rebuild()
{
    QList<Row> next = buildRows();
    // Read before applyRows, which changes m_rows in place.
    const int before = int(m_rows.size());

    // The prefix keeps keys unique even when a group and a transfer share an id. It also makes a
    // transfer that joins an expanded group go from "t:7" to "m:7", so it is removed and inserted
    // rather than updated.
    applyRows(m_rows, std::move(next), [](const Row &row) {
        return (row.isGroup ? QStringLiteral("g:") : row.depth > 0 ? QStringLiteral("m:") : QStringLiteral("t:"))
               + row.item.id;
    });

    int running = 0;
    int completed = 0;
    for (const TransferItemData &item : std::as_const(m_items)) {
        if (item.status == TransferItemStatus::active || item.status == TransferItemStatus::pending) ++running;
        if (item.status == TransferItemStatus::completed) ++completed;
    }
    // One signal serves both counts, and a tick that changes only bytes does not emit it.
    if (running != m_runningCount || completed != m_completedCount) {
        m_runningCount = running;
        m_completedCount = completed;
        Q_EMIT summaryChanged();
    }
    if (m_rows.size() != before) Q_EMIT countChanged();
}

void TransferItemsModel::setGroupExpanded(const QString &groupId, bool expanded)
{
    // The id is not checked against m_groups, so a group can be marked before it arrives, and it
    // stays expanded if it disappears and returns.
    if (expanded == m_expanded.contains(groupId)) return;
    if (expanded)
        m_expanded.insert(groupId);
    else
        m_expanded.remove(groupId);
    rebuild();
}

QStringList TransferItemsModel::memberIds(const QString &rowId) const
{
    // An id without a row falls through to a list holding just itself, so the caller always gets
    // at least one id.
    for (const Row &row : m_rows)
        if (row.item.id == rowId) return row.memberIds;
    return {rowId};
}

QVariantMap TransferItemsModel::row(int index) const
{
    QVariantMap map;
    if (index < 0 || index >= m_rows.size()) return map;
    // The parameter hides the inherited index method, hence the explicit this.
    const QModelIndex at = this->index(index);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return map;
}

// The list is flat: a valid parent is a row, and rows have no children. Files under a group are
// ordinary rows told apart by depth.
int TransferItemsModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant TransferItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row &row = m_rows[index.row()];
    const TransferItemData &item = row.item;
    switch (role) {
    case IdRole: return item.id;
    case FileNameRole: return item.fileName;
    case DirectionRole: return transferDirectionName(item.direction);
    case StatusRole: return statusName(item.status);
    case TotalBytesRole: return item.totalBytes;
    case TransferredBytesRole: return item.transferredBytes;
    case SpeedBytesPerSecondRole: return item.speedBytesPerSecond;
    // Trimming makes a message of nothing but spaces read as no error.
    case ErrorMessageRole: return item.errorMessage.value_or(QString()).trimmed();
    case ProgressRole: return progressOf(item.transferredBytes, item.totalBytes);
    case PercentRole: return percentOf(item.transferredBytes, item.totalBytes);
    case SizeTextRole: return sizeText(item);
    case IsGroupRole: return row.isGroup;
    case FileCountRole: return int(row.memberIds.size());
    case IsExpandedRole: return row.isExpanded;
    case DepthRole: return row.depth;
    default: return {};
    }
}

QHash<int, QByteArray> TransferItemsModel::roleNames() const
{
    // These names are what QML delegates bind to and the keys of the map from row(), so renaming
    // one breaks its users at run time.
    return {
        {IdRole, "id"},
        {FileNameRole, "fileName"},
        {DirectionRole, "direction"},
        {StatusRole, "status"},
        {TotalBytesRole, "totalBytes"},
        {TransferredBytesRole, "transferredBytes"},
        {SpeedBytesPerSecondRole, "speedBytesPerSecond"},
        {ErrorMessageRole, "errorMessage"},
        {ProgressRole, "progress"},
        {PercentRole, "percent"},
        {SizeTextRole, "sizeText"},
        {IsGroupRole, "isGroup"},
        {FileCountRole, "fileCount"},
        {IsExpandedRole, "isExpanded"},
        {DepthRole, "depth"},
    };
}
