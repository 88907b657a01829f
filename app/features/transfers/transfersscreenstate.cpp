/*
 * Turns the queue's four lists into the tiles of the transfers screen and passes the user's
 * actions back to the queue. Data flows one way: refresh copies the lists, rebuild gathers grouped
 * transfers and hands the tiles to m_tiles, then changed is emitted. Actions take a tile id, which
 * idsOf expands to transfer ids. Most results come back through transferUpdated; removals are not
 * announced, so those methods refresh by themselves.
 */
#include "transfersscreenstate.h"

#include "l10n/applocalizations.h"
#include "shared/controls/dialogpresenter.h"

#include <QSet>
#include <variant>

namespace {

// Gives a pointer into the caller's own lists, so that refresh can replace an entry in place. The
// return after the switch covers a value outside the enumeration.
QList<TransferModel> *listFor(TransferSection section, QList<TransferModel> &active, QList<TransferModel> &queued,
                              QList<TransferModel> &paused, QList<TransferModel> &history)
{
    switch (section) {
    case TransferSection::active: return &active;
    case TransferSection::queued: return &queued;
    case TransferSection::paused: return &paused;
    case TransferSection::history: return &history;
    }
    return &history;
}

} // namespace

// m_tiles must exist before the first refresh, which fills it. That refresh shows what the queue
// already holds, such as restored transfers, for which no update is announced.
TransfersScreenState::TransfersScreenState(Uses uses, QObject *parent)
    : QObject(parent), m_uses(std::move(uses)), m_queue(m_uses.queue), m_tiles(new TransferTilesModel(this))
{
    refresh();
    if (m_queue)
        connect(m_queue, &TransferQueue::transferUpdated, this,
                [this](const TransferModel &record) { refresh(record); });
    // Status lines and details are texts of the UI language.
    connect(&AppLocalizations::instance(), &AppLocalizations::languageChanged, this, [this] { rebuild(); });
}

bool TransfersScreenState::isEmpty() const
{
    return m_active.isEmpty() && m_queued.isEmpty() && m_paused.isEmpty() && m_history.isEmpty();
}

// Checks the sections in the order rebuild lays them out; the name is empty when there are no
// transfers.
QString TransfersScreenState::firstSection() const
{
    if (!m_active.isEmpty()) return transferSectionName(TransferSection::active);
    if (!m_queued.isEmpty()) return transferSectionName(TransferSection::queued);
    if (!m_paused.isEmpty()) return transferSectionName(TransferSection::paused);
    if (!m_history.isEmpty()) return transferSectionName(TransferSection::history);
    return {};
}

void TransfersScreenState::setServerNames(QHash<QString, QString> names)
{
    // Equal names would give the same tiles, so the rebuild is spared.
    if (names == m_serverNames) return;
    m_serverNames = std::move(names);
    rebuild();
}

// Reads all four lists afresh, since one change can move a transfer from one section to another
// and start others.
void TransfersScreenState::refresh(std::optional<TransferModel> record)
{
    if (!m_queue) return;
    QList<TransferModel> active = m_queue->activeTransfers();
    QList<TransferModel> queued = m_queue->queuedTransfers();
    QList<TransferModel> paused = m_queue->pausedTransfers();
    QList<TransferModel> history = m_queue->historyTransfers();
    if (record) {
        // The update arrives later than the change it reports, so it is laid over the entry in the
        // section its status belongs to. If a record announced as active has been paused
        // meanwhile, the active list has no such id and the newer lists stand unchanged.
        QList<TransferModel> *list = listFor(transferSectionOf(record->status), active, queued, paused, history);
        for (TransferModel &entry : *list)
            if (entry.id == record->id) {
                entry = *record;
                break;
            }
    }
    m_active = std::move(active);
    m_queued = std::move(queued);
    m_paused = std::move(paused);
    m_history = std::move(history);
    rebuild();
}

// Makes all tiles anew from the stored copies without asking the queue for its lists, which is
// enough when just names or the language change.
void TransfersScreenState::rebuild()
{
    const QDateTime now = m_uses.clock ? m_uses.clock() : QDateTime::currentDateTime();
    const int maxRetry = m_queue ? m_queue->maxRetryAttempts() : 0;
    const QList<TransferItemGroup> groups = m_uses.groups ? m_uses.groups() : QList<TransferItemGroup>{};
    // Index from transfer id to group position, so each record needs one lookup. An id listed in
    // two groups belongs to the later one, as insert replaces the earlier value.
    QHash<QString, int> groupOf;
    for (int g = 0; g < groups.size(); ++g)
        for (const QString &id : groups[g].transferIds) groupOf.insert(id, g);

    auto serverName = [this](const QString &serverId) -> std::optional<QString> {
        const auto it = m_serverNames.constFind(serverId);
        // No known name is passed on as no value, not as an empty name.
        if (it == m_serverNames.cend()) return std::nullopt;
        return *it;
    };

    QList<TransferTile> tiles;
    for (const QList<TransferModel> *list : {&m_active, &m_queued, &m_paused, &m_history}) {
        // A group's members of this section gather on the tile of the first one.
        QHash<int, QList<TransferModel>> members;
        // Holds single records and group positions in display order. Records a, x, b, y with x and
        // y in group 0 give a, 0, b: the group stands where x was, and its tile holds x and y.
        QList<std::variant<TransferModel, int>> order;
        for (const TransferModel &record : *list) {
            const auto g = groupOf.constFind(record.id);
            if (g == groupOf.cend()) {
                order.append(record);
                continue;
            }
            // Must be asked before the record is added, because the next line creates the entry
            // and the group would then not get its place.
            if (!members.contains(*g)) order.append(*g);
            members[*g].append(record);
        }
        for (const auto &entry : order) {
            if (const auto *record = std::get_if<TransferModel>(&entry)) {
                tiles.append(makeTransferTile(*record, serverName(record->serverId), maxRetry, now));
                continue;
            }
            const int g = std::get<int>(entry);
            // Not empty: a position enters order together with its first member, so first() below
            // has an element.
            const QList<TransferModel> &group = members[g];
            // A group may stand in several sections: each tile has its own id.
            const QString tileId = groups[g].groupId + u'@' + transferSectionName(transferSectionOf(group.first().status));
            tiles.append(makeGroupTile(tileId, groups[g].folderName, group, serverName(group.first().serverId),
                                       maxRetry, now));
        }
    }
    // Before the signal, so that whoever reacts to changed finds the new tiles.
    m_tiles->setTiles(std::move(tiles));
    Q_EMIT changed();
}

// An id without a tile stands for itself, so a plain transfer id works as well. The result is a
// copy, and callers can loop over it while their actions lead to new tiles.
QStringList TransfersScreenState::idsOf(const QString &tileId) const
{
    if (const TransferTile *tile = m_tiles->tile(tileId)) return tile->memberIds;
    return {tileId};
}

void TransfersScreenState::back()
{
    if (m_uses.back) m_uses.back();
}

void TransfersScreenState::pauseAll()
{
    if (!m_queue) return;
    // A copy, so that the loop keeps its list if a refresh replaces m_active on the way.
    const QList<TransferModel> active = m_active;
    for (const TransferModel &record : active) m_queue->pause(record.id);
}

void TransfersScreenState::resumeAll()
{
    if (!m_queue) return;
    const QList<TransferModel> paused = m_paused;
    for (const TransferModel &record : paused) m_queue->resume(record.id);
}

void TransfersScreenState::pause(const QString &id)
{
    if (!m_queue) return;
    for (const QString &member : idsOf(id)) m_queue->pause(member);
}

// The queue ignores members that are no longer paused, so a tile that is slightly out of date does
// no harm.
void TransfersScreenState::resume(const QString &id)
{
    if (!m_queue) return;
    for (const QString &member : idsOf(id)) m_queue->resume(member);
}

// No refresh here: the queue announces each cancelled transfer, and that update rebuilds the
// tiles.
void TransfersScreenState::cancel(const QString &id)
{
    if (!m_queue) return;
    for (const QString &member : idsOf(id)) m_queue->cancel(member);
}

void TransfersScreenState::retry(const QString &id)
{
    if (!m_queue) return;
    // Only failed and cancelled ones of a group start again; its completed files stay done.
    QSet<QString> retryable;
    // Taken from the copied history before the first retry, as a retry removes its record from the
    // queue's history.
    for (const TransferModel &record : std::as_const(m_history))
        if (record.status == TransferStatus::failed || record.status == TransferStatus::cancelled)
            retryable.insert(record.id);
    for (const QString &member : idsOf(id))
        if (retryable.contains(member)) m_queue->retry(member);
}

void TransfersScreenState::remove(const QString &id)
{
    if (!m_queue) return;
    for (const QString &member : idsOf(id)) m_queue->removeFromHistory(member);
    // Before the refresh, because rebuild asks m_uses.groups again and should see the groups after
    // the removal.
    if (m_uses.historyDropped) m_uses.historyDropped();
    // The queue announces nothing for a removal.
    refresh();
}

// True means that everything was cancelled. False covers no presenter, a refusal, and a screen or
// queue that is gone when the answer comes.
QCoro::Task<bool> TransfersScreenState::cancelAllConfirmed()
{
    // The dialog can outlast this object. After the wait, members are reached through self alone,
    // and the local shared pointer keeps the presenter alive until the coroutine ends.
    const QPointer<TransfersScreenState> self(this);
    const std::shared_ptr<DialogPresenter> dialogs = m_uses.dialogs;
    if (!dialogs) co_return false;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("cancel");
    request.title = qtTrId("transfers_cancelAll_confirmTitle");
    request.message = qtTrId("transfers_cancelAll_confirmMessage");
    request.confirmLabel = qtTrId("transfers_cancelAll");
    QCoro::Task<bool> confirmation = dialogs->confirm(request);
    const bool confirmed = co_await std::move(confirmation);
    // Only while the screen is still shown.
    if (!confirmed || !self || !self->m_queue) co_return false;
    self->m_queue->cancelAll();
    // The queue's announcements arrive in a later pass of the event loop; this shows the result at
    // once.
    self->refresh();
    co_return true;
}

// Asks first and follows the same rules across the wait as cancelAllConfirmed. Unfinished
// transfers are not touched.
QCoro::Task<bool> TransfersScreenState::clearHistoryConfirmed()
{
    const QPointer<TransfersScreenState> self(this);
    const std::shared_ptr<DialogPresenter> dialogs = m_uses.dialogs;
    if (!dialogs) co_return false;
    ConfirmDialogRequest request;
    request.icon = QStringLiteral("cleaning_services");
    request.title = qtTrId("transfers_clearHistory_confirmTitle");
    request.message = qtTrId("transfers_clearHistory_confirmMessage");
    request.confirmLabel = qtTrId("transfers_clearHistory");
    QCoro::Task<bool> confirmation = dialogs->confirm(request);
    const bool confirmed = co_await std::move(confirmation);
    if (!confirmed || !self || !self->m_queue) co_return false;
    // Without a server: every server's history.
    self->m_queue->clearHistory(std::nullopt);
    // As in remove, the owner of the groups is told before the tiles are built again; the refresh
    // is needed because clearHistory announces nothing.
    if (self->m_uses.historyDropped) self->m_uses.historyDropped();
    self->refresh();
    co_return true;
}
