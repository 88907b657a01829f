/*
 * Keeps transfer groups in a list, with a hash from transfer id to group id beside it for quick
 * lookup. The constructor fills both from the box; each later change updates list and hash
 * together, then writes the list with store(), then emits groupChanged(), so a listener finds the
 * new state already in place. Only the list is stored, since the hash can be rebuilt from it.
 */
#include "transfergroups.h"

#include "base/store/box.h"

#include <QDateTime>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace {

// The keys must match those fromMap() reads. The direction is stored by name, so reordering the
// enum does not alter stored groups.
QVariantMap toMap(const TransferGroup &group)
{
    return {{QStringLiteral("id"), group.id},
            {QStringLiteral("serverId"), group.serverId},
            {QStringLiteral("direction"), transferDirectionName(group.direction)},
            {QStringLiteral("name"), group.name},
            {QStringLiteral("localRoot"), group.localRoot},
            {QStringLiteral("remoteRoot"), group.remoteRoot},
            {QStringLiteral("transferIds"), group.transferIds}};
}

std::optional<TransferGroup> fromMap(const QVariantMap &map)
{
    const auto direction = transferDirectionFromName(map.value(QStringLiteral("direction")).toString());
    const QString id = map.value(QStringLiteral("id")).toString();
    // Only the id and a known direction are required; other missing fields become empty texts or
    // an empty list.
    if (!direction || id.isEmpty()) return std::nullopt;
    TransferGroup group;
    group.id = id;
    group.serverId = map.value(QStringLiteral("serverId")).toString();
    group.direction = *direction;
    group.name = map.value(QStringLiteral("name")).toString();
    group.localRoot = map.value(QStringLiteral("localRoot")).toString();
    group.remoteRoot = map.value(QStringLiteral("remoteRoot")).toString();
    group.transferIds = map.value(QStringLiteral("transferIds")).toStringList();
    return group;
}

} // namespace

TransferGroups::TransferGroups(std::shared_ptr<Box> box, QObject *parent) : QObject(parent), m_box(std::move(box))
{
    // Without an open box the object starts empty and works in memory.
    if (!m_box || !m_box->isOpen()) return;
    for (const QVariant &value : m_box->get(boxKey).toList()) {
        // An unreadable element is left out; the records themselves are intact.
        if (auto group = fromMap(value.toMap())) {
            // Rebuilds the lookup hash, which groupOf() relies on.
            for (const QString &transferId : group->transferIds) m_groupOfTransfer.insert(transferId, group->id);
            m_groups.append(*group);
        }
    }
}

QString TransferGroups::create(const QString &serverId, TransferDirection direction, const QString &name,
                               const QString &localRoot, const QString &remoteRoot)
{
    QString id = QStringLiteral("group-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    // Two groups made in one millisecond would share an id, so a counter is added until the id is
    // free: if group-1000 is taken, group-1000-1 is tried. The clock is read again on each
    // attempt.
    for (int suffix = 1; group(id); ++suffix)
        id = QStringLiteral("group-") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('-') +
             QString::number(suffix);
    m_groups.append(TransferGroup{id, serverId, direction, name, localRoot, remoteRoot, {}});
    store();
    Q_EMIT groupChanged(id);
    return id;
}

void TransferGroups::add(const QString &groupId, const QString &transferId)
{
    for (TransferGroup &group : m_groups) {
        if (group.id != groupId) continue;
        // A repeated add neither duplicates the id nor writes or signals.
        if (group.transferIds.contains(transferId)) return;
        group.transferIds.append(transferId);
        m_groupOfTransfer.insert(transferId, groupId);
        store();
        Q_EMIT groupChanged(groupId);
        return;
    }
}

void TransferGroups::remove(const QString &groupId)
{
    for (qsizetype i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i].id != groupId) continue;
        // The hash entries go first, while the group's id list still exists; otherwise groupOf()
        // would go on naming a removed group.
        for (const QString &transferId : m_groups[i].transferIds) m_groupOfTransfer.remove(transferId);
        m_groups.removeAt(i);
        store();
        Q_EMIT groupChanged(groupId);
        return;
    }
}

void TransferGroups::prune(const QStringList &knownTransferIds)
{
    // A set keeps each membership test cheap, however long the list of known ids is.
    const QSet<QString> known(knownTransferIds.begin(), knownTransferIds.end());
    QStringList changed;
    // Runs backwards so that removeAt(i) shifts only groups already visited.
    for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
        TransferGroup &group = m_groups[i];
        QStringList kept;
        for (const QString &transferId : group.transferIds) {
            if (known.contains(transferId))
                kept.append(transferId);
            else
                m_groupOfTransfer.remove(transferId);
        }
        // Nothing was dropped. This also spares a group that has no transfers yet, so one fresh
        // from create() survives a prune before its first add().
        if (kept.size() == group.transferIds.size()) continue;
        // The id is copied before removeAt(), which leaves the reference to the group invalid.
        changed.append(group.id);
        if (kept.isEmpty())
            m_groups.removeAt(i);
        else
            group.transferIds = kept;
    }
    if (changed.isEmpty()) return;
    store();
    // Signals wait until the pass is over and stored, so a listener never sees a half-pruned list.
    // They come in reverse list order.
    for (const QString &id : changed) Q_EMIT groupChanged(id);
}

std::optional<TransferGroup> TransferGroups::group(const QString &groupId) const
{
    for (const TransferGroup &group : m_groups)
        if (group.id == groupId) return group;
    return std::nullopt;
}

std::optional<QString> TransferGroups::groupOf(const QString &transferId) const
{
    const auto it = m_groupOfTransfer.constFind(transferId);
    if (it == m_groupOfTransfer.constEnd()) return std::nullopt;
    return *it;
}

// Returns a copy, so the caller can keep iterating over it while groups are added or removed.
QList<TransferGroup> TransferGroups::groups() const { return m_groups; }

void TransferGroups::store()
{
    // Each write replaces the whole list under the one key; with no open box the change stays in
    // memory.
    if (!m_box || !m_box->isOpen()) return;
    QVariantList list;
    for (const TransferGroup &group : m_groups) list.append(toMap(group));
    m_box->put(boxKey, list);
}
