// Small files waiting together for the same server and direction go through
// one many-files call of the engine: one session, requests pipelined across
// the files, so a folder of small files costs little more than its round
// trips. Each file still completes, fails, retries, pauses and cancels as a
// transfer of its own. Whatever the call leaves unfinished goes back to the
// front of the queue to run on its own, like any other transfer (that way a
// trust prompt or a retry follows the usual rules).
#include "base/logging/logger.h"
#include "engine/transferengine.h"
#include "localtarget.h"
#include "transferattempthelpers.h"
#include "transferqueueservice.h"

#include <QFileInfo>
#include <QPromise>

using namespace transferattempt;

namespace {
// Larger files run on their own, where their progress is followed.
constexpr qint64 batchFileLimit = 1024 * 1024;
constexpr qsizetype batchSizeLimit = 100;
} // namespace

bool TransferQueueService::_batchable(const TransferModel &r) const
{
    if (r.totalBytes < 0 || r.totalBytes > batchFileLimit || hasRunBefore(r)) return false;
    if (!m_uses.engine()->movesManyFilesAtOnce()) return false;
    if (m_attemptResults.contains(r.id) || m_unbatched.contains(r.id)) return false;
    // A download target the single attempt would refuse is refused there.
    if (r.direction == TransferDirection::download &&
        (localtarget::unsafeNameReason(QFileInfo(r.localPath).fileName()) ||
         r.localPath.split(QLatin1Char('/')).contains(QStringLiteral(".."))))
        return false;
    return true;
}

QList<TransferModel> TransferQueueService::_takeBatchWith(const TransferModel &first)
{
    QList<TransferModel> batch{first};
    if (!_batchable(first)) return batch;
    // The queue is in priority order: the batch stays within the first's priority.
    for (auto it = m_queue.begin(); it != m_queue.end() && batch.size() < batchSizeLimit;) {
        if (it->priority != first.priority) break;
        if (it->serverId == first.serverId && it->direction == first.direction && _batchable(*it)) {
            batch.append(*it);
            it = m_queue.erase(it);
        } else {
            ++it;
        }
    }
    return batch;
}

int TransferQueueService::_runningSlots() const
{
    QSet<int> batches;
    int singles = 0;
    for (const QString &id : m_active.ids()) {
        if (const int batch = m_batchOf.value(id, 0))
            batches.insert(batch);
        else
            ++singles;
    }
    return singles + int(batches.size());
}

QCoro::Task<void> TransferQueueService::_startBatch(QList<TransferModel> records)
{
    const int batch = ++m_batchSerial;
    const QString serverId = records.first().serverId;
    const bool download = records.first().direction == TransferDirection::download;
    auto attempts = std::make_shared<QList<int>>();
    for (TransferModel &r : records) {
        r.status = TransferStatus::connecting;
        r.startedAt = IsoDateTime::now();
        r.errorMessage = std::nullopt;
        m_active.put(r);
        m_stopRequested[r.id] = false;
        const int attempt = ++m_attemptSerial;
        m_attempts[r.id] = attempt;
        attempts->append(attempt);
        m_batchOf.insert(r.id, batch);
        _emit(r);
    }
    m_uses.logger->i(QStringLiteral("Starting %1 %2 in one call")
                         .arg(records.size())
                         .arg(download ? QStringLiteral("downloads") : QStringLiteral("uploads")));
    QPointer<TransferQueueService> self(this);
    auto live = [this, records, attempts](qsizetype i) { return !_isStale(records[i].id, attempts->at(i)); };

    const std::optional<ConnectionParams> conn = co_await _getCredentials(serverId);
    if (!self) co_return;
    if (!conn) {
        for (qsizetype i = 0; i < records.size(); ++i) {
            m_batchOf.remove(records[i].id);
            if (live(i)) _handleTransferError(records[i].id, QStringLiteral("Server not found: ") + serverId, false);
        }
        co_return;
    }

    // A later attempt of any of these files waits for this call to end.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const int serial = ++m_nextOperation;
    QList<FileTransferItem> items;
    QList<qsizetype> members; // item index -> record index
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!live(i)) continue;
        TransferModel current = m_active.get(records[i].id).value_or(records[i]);
        current.status = TransferStatus::transferring;
        m_active.put(current);
        _emit(current);
        m_attemptResults.insert(records[i].id, PendingOperation{serial, promise->future(),
                                                                std::make_shared<std::optional<std::uint64_t>>()});
        items.append({records[i].localPath, records[i].remotePath});
        members.append(i);
    }

    const qint64 startMs = nowMs();
    auto ended = std::make_shared<QSet<qsizetype>>();
    auto anyLeft = [live, members, ended] {
        for (const qsizetype i : members)
            if (!ended->contains(i) && live(i)) return true;
        return false;
    };
    TransferEngine::FileDone onDone = [this, self, records, members, ended, live, anyLeft,
                                       startMs](const FileTransferOutcome &outcome) {
        if (!self || outcome.index < 0 || outcome.index >= members.size()) return false;
        const qsizetype i = members[outcome.index];
        ended->insert(i);
        if (!live(i)) return anyLeft();
        const QString id = records[i].id;
        m_batchOf.remove(id);
        if (outcome.ok())
            _completeTransfer(id, outcome.bytes, averageSpeed(outcome.bytes, 0, startMs));
        else
            _handleTransferError(id, ApiError(*outcome.errorCode, outcome.errorMessage).text(), true);
        return anyLeft();
    };

    std::shared_ptr<TransferEngine> engine = m_uses.engine();
    std::exception_ptr failure;
    try {
        // Not a conditional expression: g++ 12 runs both co_await operands of one.
        if (download) {
            QCoro::Task<void> call = engine->downloadFiles(*conn, items, QString(), onDone);
            co_await std::move(call);
        } else {
            QCoro::Task<void> call = engine->uploadFiles(*conn, items, QString(), onDone);
            co_await std::move(call);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    promise->finish();
    if (!self) co_return;
    for (const qsizetype i : members)
        if (m_attemptResults.value(records[i].id).serial == serial) m_attemptResults.remove(records[i].id);
    if (failure)
        m_uses.logger->w(QStringLiteral("A call of %1 files ended early; the rest go one by one").arg(items.size()),
                         errorText(failure));
    // Back to the front in their own order: the last first.
    for (qsizetype i = records.size() - 1; i >= 0; --i) {
        const QString id = records[i].id;
        m_batchOf.remove(id);
        if (ended->contains(i) || !live(i)) continue;
        std::optional<TransferModel> again = m_active.take(id);
        m_attempts.remove(id);
        m_stopRequested.remove(id);
        if (!again) continue;
        again->status = TransferStatus::queued;
        m_unbatched.insert(id);
        m_queue.push_front(*again);
        _emit(*again);
    }
    _processQueue();
}
