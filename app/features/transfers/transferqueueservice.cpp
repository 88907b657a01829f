/*
 * Moves each transfer record between the waiting line, the active, retry and paused tables and the
 * history. An operation first changes these tables, then calls _emit, which files finished
 * records, announces the change, schedules the write and adjusts the keep-alive, and mostly ends
 * in _processQueue, which fills free slots. Work already running is not interrupted: _isStale
 * tells an attempt from the shared stop flags and attempt numbers that its result no longer
 * counts. The constructor restores the saved state before it applies settings, and dispose saves
 * before it cancels, so unfinished transfers survive a normal exit.
 */
#include "transferqueueservice.h"

#include "base/logging/logger.h"
#include "base/store/box.h"
#include "core/platform/desktopnotifications.h"
#include "core/settings/settingsnotifier.h"
#include "keepalive.h"
#include "l10n/applocalizations.h"
#include "l10n/languagecatalogue.h"
#include "localtarget.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

namespace {

// Avoids a doubled slash: "/srv" and "a.txt" give "/srv/a.txt", and the root "/" gives "/a.txt".
QString joinRemote(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

} // namespace

// Restored records go to m_paused before _applySettings reaches _processQueue, so applying the
// settings starts none of them. Without a settings notifier, the defaults of SettingsModel hold
// for the whole life of the queue.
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
    // Last, because it may start transfers at once, and these should already run under the new
    // retry, notification and language settings.
    setMaxConcurrent(s.maxConcurrentTransfers);
}

// A lower limit stops nothing that runs. Going from 5 to 2 with five slots in use, _processQueue
// starts no more until fewer than 2 are taken.
void TransferQueueService::setMaxConcurrent(int value)
{
    m_maxConcurrent = std::clamp(value, 1, 10);
    _processQueue();
}

void TransferQueueService::setMaxRetryAttempts(int value) { m_maxRetryAttempts = std::clamp(value, 0, 10); }

// Transfers waiting for a retry are shown as queued, behind the real waiting line.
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
    // The history is not searched: a finished record may come back under its old id, and _emit
    // replaces the old history entry when it finishes again.
    if (known) {
        m_uses.logger->w(QStringLiteral("Not enqueued twice: ") + record.fileName + QStringLiteral(" (") + record.id +
                         QLatin1Char(')'));
        return;
    }
    record.status = TransferStatus::queued;
    record.queuedAt = IsoDateTime::now();
    // At the back, so among equal priorities the earlier request runs first; the stable sort in
    // _processQueue keeps that order.
    m_queue.push_back(record);
    _emit(record);
    _processQueue();
}

// Returns either the id of the new record or a text for the user, and in the second case nothing
// was queued. The local name is what follows the last slash: "/srv/logs/a.txt" gives "a.txt", and
// a path without a slash is taken whole.
EnqueueOutcome TransferQueueService::enqueueDownload(QString serverId, QString remotePath, QString localFolder,
                                                     qint64 totalBytes, TransferPriority priority,
                                                     QPointer<QObject> context)
{
    const QString name = remotePath.mid(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    // The name comes from the remote path and becomes part of a local path, so it is checked
    // before the two are joined.
    if (const auto why = localtarget::unsafeNameReason(name)) {
        m_uses.logger->w(QStringLiteral("Refused download of ") + remotePath + QStringLiteral(": ") + *why);
        return {std::nullopt, _l10nUi("transfers_unsafeLocalName", name)};
    }
    if (localFolder.isEmpty()) return {std::nullopt, _l10nUi("transfers_unsafeLocalName", name)};
    const QString localPath =
        localFolder.endsWith(QLatin1Char('/')) ? localFolder + name : localFolder + QLatin1Char('/') + name;
    // A negative size is stored as 0.
    TransferModel record =
        TransferModel::download(name, localPath, remotePath, serverId, std::max<qint64>(0, totalBytes));
    record.priority = priority;
    // Stored before enqueue, which may start the transfer before it returns; a trust prompt asked
    // for by that attempt needs the context.
    if (context) m_contexts.insert(record.id, context);
    enqueue(record);
    return {record.id, {}};
}

// The size is read before anything is queued, so a file whose size cannot be found is reported to
// the caller at once instead of failing later in the line.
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

// Acts on active transfers; a waiting one stays in line. The slot is free as soon as the record
// leaves m_active, even though the engine may still be busy with the abandoned operation.
void TransferQueueService::pause(QString id)
{
    m_uses.logger->i(QStringLiteral("Pausing transfer: ") + id);
    // Stays set after the return, so that the attempt still under way finds itself stale when its
    // result arrives.
    m_stopRequested[id] = true;
    // From here on the pause is the user's own, and the next start will not mark it as paused by
    // the system.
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
    // Set on the first resume and kept by later ones, so it names the first id however often the
    // transfer is paused.
    if (!record->originalTransferId) record->originalTransferId = record->id;
    // In front of its equals, but not of higher priorities: a resumed normal R before a high H and
    // a normal N gives R, H, N, which the stable sort turns into H, R, N.
    m_queue.push_front(*record);
    _emit(*record);
    _processQueue();
}

// Looks in every table where an unfinished record can be, so callers need not know its state. An
// unknown id changes no record and announces nothing.
void TransferQueueService::cancel(QString id)
{
    m_uses.logger->i(QStringLiteral("Cancelling transfer: ") + id);
    m_stopRequested[id] = true;
    std::optional<TransferModel> fromQueue;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->id != id) continue;
        fromQueue = *it;
        m_queue.erase(it);
        // The erase ends the validity of the iterator, so the loop must stop here.
        break;
    }
    // Without this the timer would still fire for a transfer that is gone.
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
        // The time by which the next start sorts the history and applies the age limit.
        record->completedAt = IsoDateTime::now();
        _emit(*record);
    }
    // Clearing the flag does not revive a running attempt: its number, say 4, is compared with the
    // default -1 once m_attempts has no entry, and it stays stale.
    m_stopRequested.remove(id);
    m_attempts.remove(id);
    _processQueue();
    // The record has left all tables by now, so it does not count as work that still needs the
    // server's credentials.
    if (record) _evictCredentialsCacheIfUnused(record->serverId);
}

void TransferQueueService::cancelAll()
{
    // Collected before the first cancel, which changes these tables and may move a waiting record
    // into a freed slot. Its id is already in the list, and cancel finds it in whichever table it
    // is then.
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
    // A copy, because removeFromHistory destroys the element the iterator points at.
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
    // Afresh: the attempt starts at byte 0 (nothing in the record says it ran
    // before), so the engine rewrites the part file; it is not deleted here,
    // as an abandoned operation may still be writing it.
    m_trustAsked.remove(id);
    enqueue(fresh);
}

// Nothing is announced, here or in removeFromHistory: a view has to read the history again itself.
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

// The order matters. The write comes first, while m_disposed still allows it and the transfers
// still have their real states; after that the flag blocks further writes, so the cancellations
// below stay out of the box and the next start finds the transfers unfinished.
void TransferQueueService::dispose()
{
    if (m_disposed) return;
    persistNow();
    m_disposed = true;
    // Done here by hand, as _syncKeepAlive does nothing once m_disposed is set.
    if (m_keepAliveActive) {
        m_keepAliveActive = false;
        if (m_uses.keepAlive) m_uses.keepAlive->stop();
    }
    for (QTimer *timer : std::as_const(m_retryTimers)) {
        timer->stop();
        timer->deleteLater();
    }
    m_retryTimers.clear();
    // Emptied before cancelAll, so transfers waiting for a retry are dropped without a cancelled
    // announcement.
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
    // After cancelAll, so its announcements are still posted. They are delivered if the object
    // lives until the event loop runs; Qt discards them when it is destroyed first.
    m_streamClosed = true;
    m_credentialsCache.clear();
}

// ---- announcing and scheduling ------------------------------------------------

void TransferQueueService::_emit(const TransferModel &record)
{
    // Callers must have moved the record between the tables already, because _syncKeepAlive below
    // reads m_active and m_queue.
    if (isFinished(record.status)) {
        m_batchOf.remove(record.id);
        m_unbatched.remove(record.id);
        // Removing the old entry first keeps one entry per id; the new one goes to the front, so
        // the resize drops the oldest.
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
    if (m_disposed || m_queue.empty() || _runningSlots() >= m_maxConcurrent) return;
    // Higher priority values first. Sorting here and not on insertion lets enqueue and resume
    // simply use the back and the front.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const TransferModel &a, const TransferModel &b) { return int(a.priority) > int(b.priority); });
    while (!m_disposed && _runningSlots() < m_maxConcurrent && !m_queue.empty()) {
        TransferModel next = m_queue.front();
        // Taken out before it starts, so a nested call of _processQueue cannot start it a second
        // time.
        m_queue.pop_front();
        // Each runs up to its first wait at once: the attempt is in _active
        // before the loop looks at the count again.
        QList<TransferModel> batch = _takeBatchWith(next);
        if (batch.size() > 1)
            _startBatch(std::move(batch));
        else
            _startTransfer(next);
    }
}

// Attempt 4 is stale once its transfer is paused, and remains so after a resume has begun attempt
// 5, as the numbers then differ. An id without an attempt gives -1.
bool TransferQueueService::_isStale(const QString &id, int attempt) const
{
    return m_stopRequested.value(id, false) || m_attempts.value(id, -1) != attempt;
}

// Paused transfers count as work, since a resume will need the server again; the history does not.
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

// ---- platform -------------------------------------------------------------------

std::shared_ptr<const LanguageCatalogue> TransferQueueService::_l10n() const
{
    // The language for notifications. Without a chosen one, the system name is cut at the first
    // separator: "de_DE" becomes "de".
    QString code = m_localeCode.value_or(QString());
    if (code.isEmpty()) {
        code = QLocale::system().name();
        const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[_-]")));
        if (cut >= 0) code.truncate(cut);
    }
    return AppLocalizations::forLanguageOrEnglish(code);
}

// Uses the language the interface shows now, unlike _l10n, because these texts answer an action in
// the interface.
QString TransferQueueService::_l10nUi(const char *key, const QString &name) const
{
    return AppLocalizations::instance().current()->text(key, {{QStringLiteral("name"), name}});
}

void TransferQueueService::_syncKeepAlive()
{
    if (m_disposed) return;
    // Paused transfers and those waiting for a retry do not keep the machine busy.
    const bool busy = !m_active.isEmpty() || !m_queue.empty();
    if (busy && !m_keepAliveActive) {
        // Set before the wait, so that further calls in the meantime do not begin a second start.
        m_keepAliveActive = true;
        const QString body = _l10n()->text("transfers_keepAliveNotificationBody");
        QPointer<TransferQueueService> self(this);
        // The lambda captures nothing: a coroutine's captures live in the lambda object, which is
        // gone after this block, while its parameters are copied into the coroutine itself.
        auto start = [](QPointer<TransferQueueService> self, DesktopNotifications *notifications,
                        QString body) -> QCoro::Task<void> {
            if (notifications) co_await notifications->ensureReady();
            // During the wait the queue may have been destroyed, disposed or become idle, so all
            // of it is checked again before the keep-alive starts.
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
    // Any status other than completed gets the failure texts.
    const bool done = record.status == TransferStatus::completed;
    const QString title = l10n->text(done ? "transfers_notify_completedTitle" : "transfers_notify_failedTitle");
    const QString body = l10n->text(done ? "transfers_notify_completedBody" : "transfers_notify_failedBody",
                                    {{QStringLiteral("name"), record.fileName}});
    // The logger is passed as a shared pointer so that it outlives the queue if the notification
    // takes longer.
    auto show = [](DesktopNotifications *notifications, std::shared_ptr<Logger> logger, QString title,
                   QString body) -> QCoro::Task<void> {
        // Nobody awaits this task, so an exception has to be handled inside it.
        try {
            co_await notifications->show(title, body);
        } catch (const std::exception &e) {
            logger->w(QStringLiteral("Desktop notification failed"), QString::fromUtf8(e.what()));
        }
    };
    show(m_uses.notifications, m_uses.logger, title, body);
}
