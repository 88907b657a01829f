#include "transferqueueservice.h"

#include "base/logging/logger.h"
#include "base/store/box.h"
#include "core/platform/desktopnotifications.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "core/settings/settingsnotifier.h"
#include "core/trust/trustchallenge.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "keepalive.h"
#include "l10n/applocalizations.h"
#include "l10n/languagecatalogue.h"
#include "localtarget.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPromise>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Average speed of bytes moved since start: 0 under one millisecond.
qint64 averageSpeed(std::uint64_t bytesNow, std::uint64_t resumeAt, qint64 startMs)
{
    const std::uint64_t moved = bytesNow > resumeAt ? bytesNow - resumeAt : 0;
    const qint64 elapsed = nowMs() - startMs;
    if (elapsed < 1) return 0;
    return qint64(std::llround(double(moved) / double(elapsed) * 1000.0));
}

QString joinRemote(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// The transfer has run before: only then may it resume.
bool hasRunBefore(const TransferModel &r)
{
    return r.startedAt.has_value() || r.isResume || r.retryCount > 0 || r.transferredBytes > 0;
}

} // namespace

TransferQueueService::TransferQueueService(Uses uses) : m_uses(std::move(uses))
{
    const SettingsModel settings = m_uses.settings ? m_uses.settings->state() : SettingsModel{};
    _loadPersisted(settings.clearHistoryAfterDays);
    _applySettings();
    if (m_uses.settings) connect(m_uses.settings.get(), &SettingsNotifier::changed, this, [this] { _applySettings(); });
}

TransferQueueService::~TransferQueueService()
{
    if (!m_disposed) dispose();
}

void TransferQueueService::_applySettings()
{
    if (m_disposed) return;
    const SettingsModel s = m_uses.settings ? m_uses.settings->state() : SettingsModel{};
    m_autoRetry = s.autoRetryFailedTransfers;
    setMaxRetryAttempts(s.maxRetryAttempts);
    m_notificationsEnabled = s.showTransferNotifications;
    m_localeCode = s.locale;
    setMaxConcurrent(s.maxConcurrentTransfers);
}

void TransferQueueService::setMaxConcurrent(int value)
{
    m_maxConcurrent = std::clamp(value, 1, 10);
    _processQueue();
}

void TransferQueueService::setMaxRetryAttempts(int value) { m_maxRetryAttempts = std::clamp(value, 0, 10); }

QList<TransferModel> TransferQueueService::queuedTransfers() const
{
    QList<TransferModel> list(m_queue.begin(), m_queue.end());
    list.append(m_retryWaiting.values());
    return list;
}

// ---- operations ---------------------------------------------------------------

void TransferQueueService::enqueue(TransferModel record)
{
    if (m_disposed) return;
    // One record per id: a second copy would run the same file twice.
    const bool known =
        m_active.contains(record.id) || m_retryWaiting.contains(record.id) || m_paused.contains(record.id) ||
        std::any_of(m_queue.begin(), m_queue.end(), [&](const TransferModel &r) { return r.id == record.id; });
    if (known) {
        m_uses.logger->w(QStringLiteral("Not enqueued twice: ") + record.fileName + QStringLiteral(" (") + record.id +
                         QLatin1Char(')'));
        return;
    }
    record.status = TransferStatus::queued;
    record.queuedAt = IsoDateTime::now();
    m_queue.push_back(record);
    _emit(record);
    _processQueue();
}

EnqueueOutcome TransferQueueService::enqueueDownload(QString serverId, QString remotePath, QString localFolder,
                                                     qint64 totalBytes, TransferPriority priority,
                                                     QPointer<QObject> context)
{
    const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (const auto why = localtarget::unsafeNameReason(name)) {
        m_uses.logger->w(QStringLiteral("Refused download of ") + remotePath + QStringLiteral(": ") + *why);
        return {std::nullopt, _l10nUi("transfers_unsafeLocalName", name)};
    }
    if (localFolder.isEmpty()) return {std::nullopt, _l10nUi("transfers_unsafeLocalName", name)};
    const QString localPath =
        localFolder.endsWith(QLatin1Char('/')) ? localFolder + name : localFolder + QLatin1Char('/') + name;
    TransferModel record =
        TransferModel::download(name, localPath, remotePath, serverId, std::max<qint64>(0, totalBytes));
    record.priority = priority;
    if (context) m_contexts.insert(record.id, context);
    enqueue(record);
    return {record.id, {}};
}

EnqueueOutcome TransferQueueService::enqueueUpload(QString serverId, QString localPath, QString remoteFolder,
                                                   TransferPriority priority, QPointer<QObject> context)
{
    const QString name = QFileInfo(localPath).fileName();
    const std::optional<qint64> size = localtarget::fileSize(localPath);
    if (!size) return {std::nullopt, _l10nUi("transfers_localFileUnreadable", name)};
    TransferModel record = TransferModel::upload(name, localPath, joinRemote(remoteFolder, name), serverId, *size);
    record.priority = priority;
    if (context) m_contexts.insert(record.id, context);
    enqueue(record);
    return {record.id, {}};
}

void TransferQueueService::pause(QString id)
{
    m_uses.logger->i(QStringLiteral("Pausing transfer: ") + id);
    m_stopRequested[id] = true;
    m_pausedBySystem.remove(id);
    std::optional<TransferModel> record = m_active.take(id);
    if (!record) return;
    TransferModel paused = _withPartialProgress(*record);
    paused.status = TransferStatus::paused;
    paused.speedBytesPerSecond = 0;
    m_paused.put(paused);
    _emit(paused);
    _processQueue();
}

void TransferQueueService::resume(QString id)
{
    m_uses.logger->i(QStringLiteral("Resuming transfer: ") + id);
    m_pausedBySystem.remove(id);
    std::optional<TransferModel> record = m_paused.take(id);
    if (!record) return;
    record->status = TransferStatus::queued;
    record->isResume = true;
    record->errorMessage = std::nullopt;
    if (!record->originalTransferId) record->originalTransferId = record->id;
    m_queue.push_front(*record);
    _emit(*record);
    _processQueue();
}

void TransferQueueService::cancel(QString id)
{
    m_uses.logger->i(QStringLiteral("Cancelling transfer: ") + id);
    m_stopRequested[id] = true;
    std::optional<TransferModel> fromQueue;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id != id) continue;
        fromQueue = *it;
        m_queue.erase(it);
        break;
    }
    if (QTimer *timer = m_retryTimers.take(id)) {
        timer->stop();
        timer->deleteLater();
    }
    const std::optional<TransferModel> fromRetry = m_retryWaiting.take(id);
    m_pausedBySystem.remove(id);
    const std::optional<TransferModel> fromPaused = m_paused.take(id);
    const std::optional<TransferModel> fromActive = m_active.take(id);
    std::optional<TransferModel> record = fromActive   ? fromActive
                                          : fromPaused ? fromPaused
                                          : fromRetry  ? fromRetry
                                                       : fromQueue;
    if (record) {
        record->status = TransferStatus::cancelled;
        record->speedBytesPerSecond = 0;
        record->completedAt = IsoDateTime::now();
        _emit(*record);
    }
    m_stopRequested.remove(id);
    m_attempts.remove(id);
    _processQueue();
    if (record) _evictCredentialsCacheIfUnused(record->serverId);
}

void TransferQueueService::cancelAll()
{
    QStringList ids = m_active.ids();
    for (const TransferModel &r : m_queue) ids.append(r.id);
    ids.append(m_retryWaiting.ids());
    ids.append(m_paused.ids());
    ids.removeDuplicates();
    for (const QString &id : ids) cancel(id);
}

void TransferQueueService::retry(QString id)
{
    const auto it =
        std::find_if(m_history.begin(), m_history.end(), [&](const TransferModel &r) { return r.id == id; });
    if (it == m_history.end() || it->status == TransferStatus::completed) return;
    TransferModel fresh = *it;
    removeFromHistory(id);
    fresh.transferredBytes = 0;
    fresh.speedBytesPerSecond = 0;
    fresh.retryCount = 0;
    fresh.isResume = false;
    fresh.errorMessage = std::nullopt;
    fresh.startedAt = std::nullopt;
    fresh.completedAt = std::nullopt;
    fresh.originalTransferId = std::nullopt;
    // Afresh: what an earlier attempt left behind is not resumed.
    if (fresh.direction == TransferDirection::download) QFile::remove(localtarget::partPathOf(fresh.localPath));
    m_trustAsked.remove(id);
    enqueue(fresh);
}

void TransferQueueService::clearHistory(std::optional<QString> serverId)
{
    if (!serverId)
        m_history.clear();
    else
        m_history.removeIf([&](const TransferModel &r) { return r.serverId == *serverId; });
    _schedulePersist();
}

void TransferQueueService::removeFromHistory(QString id)
{
    m_history.removeIf([&](const TransferModel &r) { return r.id == id; });
    _schedulePersist();
}

void TransferQueueService::dispose()
{
    if (m_disposed) return;
    persistNow();
    m_disposed = true;
    if (m_keepAliveActive) {
        m_keepAliveActive = false;
        if (m_uses.keepAlive) m_uses.keepAlive->stop();
    }
    for (QTimer *timer : std::as_const(m_retryTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_retryTimers.clear();
    m_retryWaiting.clear();
    cancelAll();
    m_pausedBySystem.clear();
    m_attempts.clear();
    m_attemptResults.clear();
    for (QTimer *timer : std::as_const(m_polls)) {
        timer->stop();
        timer->deleteLater();
    }
    m_polls.clear();
    m_streamClosed = true;
    m_credentialsCache.clear();
}

// ---- announcing and scheduling ------------------------------------------------

void TransferQueueService::_emit(const TransferModel &record)
{
    if (isFinished(record.status)) {
        m_history.removeIf([&](const TransferModel &r) { return r.id == record.id; });
        m_history.prepend(record);
        if (m_history.size() > historyLimit) m_history.resize(historyLimit);
    }
    if (!m_streamClosed) {
        // Listeners get it after the caller's synchronous work.
        QMetaObject::invokeMethod(
            this, [this, record] { Q_EMIT transferUpdated(record); }, Qt::QueuedConnection);
    }
    _schedulePersist();
    _syncKeepAlive();
}

void TransferQueueService::_processQueue()
{
    if (m_disposed || m_queue.empty() || m_active.size() >= m_maxConcurrent) return;
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const TransferModel &a, const TransferModel &b) { return int(a.priority) > int(b.priority); });
    while (!m_disposed && m_active.size() < m_maxConcurrent && !m_queue.empty()) {
        TransferModel next = m_queue.front();
        m_queue.pop_front();
        // Runs up to its first wait at once: the attempt is in _active before
        // the loop looks at the count again.
        _startTransfer(next);
    }
}

bool TransferQueueService::_isStale(const QString &id, int attempt) const
{
    return m_stopRequested.value(id, false) || m_attempts.value(id, -1) != attempt;
}

bool TransferQueueService::_hasServerWork(const QString &serverId) const
{
    auto of = [&](const QList<TransferModel> &list) {
        return std::any_of(list.begin(), list.end(), [&](const TransferModel &r) { return r.serverId == serverId; });
    };
    return of(m_active.values()) || of(m_retryWaiting.values()) || of(m_paused.values()) ||
           std::any_of(m_queue.begin(), m_queue.end(), [&](const TransferModel &r) { return r.serverId == serverId; });
}

void TransferQueueService::_evictCredentialsCacheIfUnused(const QString &serverId)
{
    if (_hasServerWork(serverId) || !m_credentialsCache.contains(serverId)) return;
    m_credentialsCache.remove(serverId);
    m_uses.logger->d(QStringLiteral("Evicted credentials cache for server: ") + serverId);
}

// ---- one attempt --------------------------------------------------------------

QCoro::Task<void> TransferQueueService::_startTransfer(TransferModel record)
{
    const QString id = record.id;
    const QString fileName = record.fileName;
    m_uses.logger->i(QStringLiteral("Starting transfer: ") + fileName);
    TransferModel current = record;
    current.status = TransferStatus::connecting;
    current.startedAt = IsoDateTime::now();
    current.errorMessage = std::nullopt;
    m_active.put(current);
    m_stopRequested[id] = false;
    // Numbers are never reused (a counter per id would start again at 1 after
    // a cancel, and an abandoned attempt could pass for the new one).
    const int attempt = ++m_attemptSerial;
    m_attempts[id] = attempt;
    _emit(current);

    QPointer<TransferQueueService> self(this);
    std::exception_ptr failure;
    bool trustRelated = false;
    std::optional<std::uint64_t> result;
    std::uint64_t resumeAt = 0;
    qint64 startMs = nowMs();
    const bool download = record.direction == TransferDirection::download;
    const QString partPath = localtarget::partPathOf(record.localPath);

    try {
        // A stored or handed-in record could name any path: the file name of
        // a download target is checked whatever produced it.
        if (download) {
            if (const auto why = localtarget::unsafeNameReason(QFileInfo(record.localPath).fileName());
                why || record.localPath.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
                _handleTransferError(id,
                                     QStringLiteral("Refused local path ") + record.localPath + QStringLiteral(": ") +
                                         why.value_or(QStringLiteral("it leaves the chosen folder")),
                                     false);
                co_return;
            }
        }

        const std::optional<ConnectionParams> conn = co_await _getCredentials(record.serverId);
        if (!self || _isStale(id, attempt)) co_return;
        if (!conn) {
            _handleTransferError(id, QStringLiteral("Server not found: ") + record.serverId, false);
            co_return;
        }

        std::optional<std::uint64_t> previous;
        bool hadPrevious = false;
        if (m_attemptResults.contains(id)) {
            m_uses.logger->i(QStringLiteral("Waiting for the previous attempt of ") + fileName);
            const PendingOperation op = m_attemptResults.value(id);
            co_await op.done;
            if (!self || _isStale(id, attempt)) co_return;
            previous = *op.bytes;
            hadPrevious = true;
        }

        current = m_active.get(id).value_or(current);
        current.status = TransferStatus::transferring;
        m_active.put(current);
        _emit(current);
        startMs = nowMs();

        if (hadPrevious && previous && record.totalBytes > 0 && qint64(*previous) >= record.totalBytes) {
            result = previous; // the abandoned operation finished the file
        } else {
            if (download) {
                resumeAt = _downloadResumeOffset(record);
            } else {
                resumeAt = co_await _uploadResumeOffset(record, *conn);
                if (!self || _isStale(id, attempt)) co_return;
            }
            if (resumeAt >= 1) {
                m_uses.logger->i(
                    (download ? QStringLiteral("Resuming download ") : QStringLiteral("Resuming upload ")) + fileName +
                    QStringLiteral(" from byte ") + QString::number(resumeAt));
                current = m_active.get(id).value_or(current);
                current.transferredBytes = qint64(resumeAt);
                current.isResume = true;
                m_active.put(current);
                _emit(current);
            }

            const int serial = ++m_nextOperation;
            auto bytes = std::make_shared<std::optional<std::uint64_t>>();
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            m_attemptResults.insert(id, PendingOperation{serial, promise->future(), bytes});
            std::shared_ptr<TransferEngine> engine = m_uses.engine();
            _startPoll(id, attempt, resumeAt, startMs);
            std::exception_ptr opError;
            try {
                // Not a conditional expression: g++ 12 runs both co_await operands of one.
                if (download)
                    *bytes = co_await engine->downloadFileTracked(*conn, record.remotePath, partPath, resumeAt, id);
                else
                    *bytes =
                        co_await engine->uploadFileTracked(*conn, record.localPath, record.remotePath, resumeAt, id);
            } catch (...) {
                opError = std::current_exception();
            }
            promise->finish();
            if (!self) co_return;
            if (QTimer *poll = m_polls.value(id); poll && poll->property("attempt").toInt() == attempt) {
                m_polls.remove(id);
                poll->stop();
                poll->deleteLater();
            }
            if (m_attemptResults.value(id).serial == serial) m_attemptResults.remove(id);
            m_restored.remove(id); // the engine ended this operation itself
            if (opError) std::rethrow_exception(opError);
            result = *bytes;
        }

        if (_isStale(id, attempt)) co_return;
        // Whole: the part takes the target's name in one step.
        if (download && QFileInfo::exists(partPath)) localtarget::commitPart(partPath, record.localPath);
        _completeTransfer(id, *result, averageSpeed(*result, resumeAt, startMs));
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }

    if (!self) co_return;
    const QString message = errorText(failure);
    if (_isStale(id, attempt)) {
        m_uses.logger->i(QStringLiteral("Superseded attempt of ") + fileName + QStringLiteral(" ended: ") + message);
        co_return;
    }
    trustRelated = TrustChallenge::tryParse(failure).has_value();
    if (!trustRelated) {
        m_uses.logger->w(QStringLiteral("Transfer failed: ") + fileName, message);
        _handleTransferError(id, message, true);
        co_return;
    }
    if (!m_trustAsked.contains(id)) {
        m_trustAsked.insert(id);
        const bool accepted = co_await _askTrust(id, failure);
        if (!self || _isStale(id, attempt)) co_return;
        if (accepted) {
            // Accepted: the engine knows the identity now; start again at once.
            std::optional<TransferModel> again = m_active.take(id);
            m_stopRequested.remove(id);
            m_attempts.remove(id);
            if (again) {
                again->status = TransferStatus::queued;
                m_queue.push_front(*again);
                _emit(*again);
            }
            _processQueue();
            co_return;
        }
    }
    m_uses.logger->w(QStringLiteral("Transfer stopped on a trust decision: ") + fileName);
    _handleTransferError(id, message, false);
}

void TransferQueueService::_startPoll(const QString &id, int attempt, std::uint64_t resumeAt, qint64 startMs)
{
    if (QTimer *old = m_polls.take(id)) {
        old->stop();
        old->deleteLater();
    }
    auto *timer = new QTimer(this);
    timer->setInterval(m_uses.timing.pollMs);
    timer->setProperty("attempt", attempt);
    m_polls.insert(id, timer);
    connect(timer, &QTimer::timeout, this, [this, timer, id, attempt, resumeAt, startMs] {
        if (_isStale(id, attempt)) {
            if (m_polls.value(id) == timer) m_polls.remove(id);
            timer->stop();
            timer->deleteLater();
            return;
        }
        const std::optional<TransferProgress> progress = m_uses.engine()->getTransferProgress(id);
        if (!progress) return;
        std::optional<TransferModel> latest = m_active.get(id);
        if (!latest || qint64(progress->transferred) == latest->transferredBytes) return;
        latest->transferredBytes = qint64(progress->transferred);
        if (latest->totalBytes <= 0) latest->totalBytes = qint64(progress->total);
        latest->speedBytesPerSecond = averageSpeed(progress->transferred, resumeAt, startMs);
        m_active.put(*latest);
        _emit(*latest);
    });
    timer->start();
}

QCoro::Task<std::uint64_t> TransferQueueService::_uploadResumeOffset(TransferModel record, ConnectionParams conn)
{
    if (!hasRunBefore(record)) co_return std::uint64_t{0};
    // Killed with the process, the engine may have left an SFTP upload's
    // segments with gaps below the remote size; a stream (FTP) cannot.
    if (m_restored.contains(record.id) && conn.protocol == QLatin1String("sftp")) {
        m_uses.logger->i(QStringLiteral("Uploading ") + record.fileName +
                         QStringLiteral(" from the start: the last run ended during it"));
        co_return std::uint64_t{0};
    }
    const qint64 local = localtarget::fileSize(record.localPath).value_or(record.totalBytes);
    if (local <= 0) co_return std::uint64_t{0};
    QPointer<TransferQueueService> self(this);
    std::shared_ptr<TransferEngine> engine = m_uses.engine();
    try {
        const std::optional<std::uint64_t> remote = co_await engine->getRemoteFileSize(conn, record.remotePath);
        if (remote && *remote >= 1 && qint64(*remote) < local) co_return *remote;
        co_return std::uint64_t{0};
    } catch (...) {
        if (self)
            m_uses.logger->w(QStringLiteral("Could not read the remote size of ") + record.fileName +
                                 QStringLiteral(", uploading from the start"),
                             errorText(std::current_exception()));
    }
    co_return std::uint64_t{0};
}

std::uint64_t TransferQueueService::_downloadResumeOffset(const TransferModel &record) const
{
    if (!hasRunBefore(record) || record.totalBytes <= 0) return 0;
    const qint64 have = localtarget::unbrokenSize(localtarget::partPathOf(record.localPath)).value_or(0);
    return have > 0 && have < record.totalBytes ? std::uint64_t(have) : 0;
}

TransferModel TransferQueueService::_withPartialProgress(TransferModel record) const
{
    if (record.direction != TransferDirection::download) return record;
    const qint64 have = localtarget::unbrokenSize(localtarget::partPathOf(record.localPath)).value_or(0);
    if (have <= 0 || (record.totalBytes >= 1 && record.totalBytes < have)) return record;
    record.transferredBytes = have;
    return record;
}

void TransferQueueService::_completeTransfer(const QString &id, std::uint64_t bytes, qint64 speed)
{
    std::optional<TransferModel> record = m_active.take(id);
    if (!record) return;
    record->status = TransferStatus::completed;
    record->transferredBytes = qint64(bytes);
    record->speedBytesPerSecond = speed;
    record->completedAt = IsoDateTime::now();
    m_stopRequested.remove(id);
    m_attempts.remove(id);
    m_contexts.remove(id);
    _emit(*record);
    m_uses.logger->i(QStringLiteral("Transfer completed: ") + record->fileName + QStringLiteral(" (") +
                     QString::number(bytes) + QStringLiteral(" bytes)"));
    _notifyFinished(*record);
    _processQueue();
    _evictCredentialsCacheIfUnused(record->serverId);
}

void TransferQueueService::_handleTransferError(const QString &id, const QString &message, bool retryable)
{
    std::optional<TransferModel> removed = m_active.take(id);
    m_stopRequested.remove(id);
    m_attempts.remove(id);
    if (!removed) {
        _processQueue();
        return;
    }
    TransferModel record = _withPartialProgress(*removed);
    const bool again = retryable && m_autoRetry && record.retryOnFailure && record.retryCount < m_maxRetryAttempts;
    if (again) {
        const qint64 n = record.retryCount + 1;
        const int delayMs = int(2 * n * m_uses.timing.retryUnitMs);
        m_uses.logger->w(QStringLiteral("Retrying transfer: ") + record.fileName + QStringLiteral(" (attempt ") +
                         QString::number(n) + QLatin1Char('/') + QString::number(m_maxRetryAttempts) +
                         QStringLiteral(" in ") + QString::number(delayMs / 1000.0) + QStringLiteral("s)"));
        record.status = TransferStatus::queued;
        record.retryCount = n;
        record.speedBytesPerSecond = 0;
        record.errorMessage = std::nullopt;
        m_retryWaiting.put(record);
        _emit(record);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        m_retryTimers.insert(id, timer);
        connect(timer, &QTimer::timeout, this, [this, id, timer] {
            if (m_retryTimers.value(id) == timer) m_retryTimers.remove(id);
            timer->deleteLater();
            std::optional<TransferModel> waiting = m_retryWaiting.take(id);
            if (!waiting || m_disposed) return;
            m_queue.push_front(*waiting);
            _processQueue();
        });
        timer->start(delayMs);
        _processQueue();
        return;
    }
    record.status = TransferStatus::failed;
    record.errorMessage = message;
    record.speedBytesPerSecond = 0;
    record.completedAt = IsoDateTime::now();
    m_contexts.remove(id);
    _emit(record);
    _notifyFinished(record);
    _processQueue();
    _evictCredentialsCacheIfUnused(record.serverId);
}

QCoro::Task<std::optional<ConnectionParams>> TransferQueueService::_getCredentials(QString serverId)
{
    if (m_credentialsCache.contains(serverId)) co_return m_credentialsCache.value(serverId);
    // The open server's parameters were built once from its secrets: use them.
    if (m_uses.session && m_uses.session->isOpen(serverId)) {
        const ConnectionParams params = m_uses.session->params();
        m_credentialsCache.insert(serverId, params);
        co_return params;
    }
    const std::optional<ServerModel> server = m_uses.servers->getServer(serverId);
    if (!server) {
        m_uses.logger->e(QStringLiteral("Server not found: ") + serverId);
        co_return std::nullopt;
    }
    QPointer<TransferQueueService> self(this);
    std::shared_ptr<KeychainService> keychain = m_uses.keychain;
    ServerSecrets secrets;
    secrets.password = co_await keychain->getPassword(serverId);
    if (ServerSession::keyPathOf(*server)) secrets.keyPassphrase = co_await keychain->resolveKeyPassphrase(serverId);
    const ConnectionParams params = ServerSession::connectionParams(*server, secrets);
    if (self) m_credentialsCache.insert(serverId, params);
    co_return params;
}

QCoro::Task<bool> TransferQueueService::_askTrust(QString id, std::exception_ptr error)
{
    const std::optional<TrustChallenge> challenge = TrustChallenge::tryParse(error);
    std::shared_ptr<TrustPromptPresenter> presenter = m_uses.trustPrompt ? m_uses.trustPrompt() : nullptr;
    if (!challenge || !presenter) co_return false;
    QPointer<QObject> context = m_contexts.value(id);
    if (!context) context = this;
    // Several transfers to one server share the user's one answer.
    const QString key = challenge->host + QLatin1Char(':') + QString::number(challenge->port) + QLatin1Char(' ') +
                        challenge->fingerprint;
    if (auto it = m_trustPrompts.constFind(key); it != m_trustPrompts.constEnd()) {
        const std::shared_ptr<SharedPrompt> shared = *it;
        co_await shared->done;
        co_return shared->accepted;
    }
    auto shared = std::make_shared<SharedPrompt>();
    QPromise<void> promise;
    promise.start();
    shared->done = promise.future();
    m_trustPrompts.insert(key, shared);
    QPointer<TransferQueueService> self(this);
    bool accepted = false;
    try {
        accepted = co_await presenter->show(context, *challenge);
    } catch (...) {
        accepted = false;
    }
    shared->accepted = accepted;
    promise.finish();
    if (self) m_trustPrompts.remove(key);
    co_return accepted;
}

// ---- platform -------------------------------------------------------------------

std::shared_ptr<const LanguageCatalogue> TransferQueueService::_l10n() const
{
    QString code = m_localeCode.value_or(QString());
    if (code.isEmpty()) {
        code = QLocale::system().name();
        const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[_-]")));
        if (cut >= 0) code.truncate(cut);
    }
    return AppLocalizations::forLanguageOrEnglish(code);
}

QString TransferQueueService::_l10nUi(const char *key, const QString &name) const
{
    return AppLocalizations::instance().current()->text(key, {{QStringLiteral("name"), name}});
}

void TransferQueueService::_syncKeepAlive()
{
    if (m_disposed) return;
    const bool busy = !m_active.isEmpty() || !m_queue.empty();
    if (busy && !m_keepAliveActive) {
        m_keepAliveActive = true;
        const QString body = _l10n()->text("transfers_keepAliveNotificationBody");
        QPointer<TransferQueueService> self(this);
        auto start = [](QPointer<TransferQueueService> self, DesktopNotifications *notifications,
                        QString body) -> QCoro::Task<void> {
            if (notifications) co_await notifications->ensureReady();
            if (self && self->m_keepAliveActive && !self->m_disposed && self->m_uses.keepAlive)
                self->m_uses.keepAlive->start(body);
        };
        start(self, m_uses.notifications, body);
    } else if (!busy && m_keepAliveActive) {
        m_keepAliveActive = false;
        if (m_uses.keepAlive) m_uses.keepAlive->stop();
    }
}

void TransferQueueService::_notifyFinished(const TransferModel &record)
{
    if (!m_notificationsEnabled || m_disposed || !m_uses.notifications) return;
    const auto l10n = _l10n();
    const bool done = record.status == TransferStatus::completed;
    const QString title = l10n->text(done ? "transfers_notify_completedTitle" : "transfers_notify_failedTitle");
    const QString body = l10n->text(done ? "transfers_notify_completedBody" : "transfers_notify_failedBody",
                                    {{QStringLiteral("name"), record.fileName}});
    auto show = [](DesktopNotifications *notifications, std::shared_ptr<Logger> logger, QString title,
                   QString body) -> QCoro::Task<void> {
        try {
            co_await notifications->show(title, body);
        } catch (const std::exception &e) {
            logger->w(QStringLiteral("Desktop notification failed"), QString::fromUtf8(e.what()));
        }
    };
    show(m_uses.notifications, m_uses.logger, title, body);
}
