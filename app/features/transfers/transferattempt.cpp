// One attempt of a transfer, step by step: credentials, waiting for an
// abandoned operation of the same transfer, the resume position, the engine
// call with its progress poll, then completion or the error handling (retry,
// failure, or the one trust prompt). Every wait is followed by a staleness
// check before the attempt touches any table.
#include "base/logging/logger.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "core/trust/trustchallenge.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "localtarget.h"
#include "transferattempthelpers.h"
#include "transferqueueservice.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>
#include <cmath>

using namespace transferattempt;

// The record is taken by value because the coroutine outlives the caller's statement. It stays the
// snapshot from the start; changes made meanwhile are read back from m_active. Results leave
// through _completeTransfer or _handleTransferError, except for an accepted trust prompt, which
// requeues the record here.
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

    // The service can be destroyed during any wait, so self is tested before a member is used
    // again.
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
            // Both the last name and the whole path are checked: "/a/../b.txt" has an ordinary
            // file name but is refused for its ".." component.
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
            // Copied out of the table, since the entry can be removed while this attempt waits.
            const PendingOperation op = m_attemptResults.value(id);
            co_await op.done;
            if (!self || _isStale(id, attempt)) co_return;
            // Empty when the earlier operation failed; the attempt then works out a resume
            // position as usual.
            previous = *op.bytes;
            hadPrevious = true;
        }

        // Read again because the stored record may have changed during the waits.
        current = m_active.get(id).value_or(current);
        current.status = TransferStatus::transferring;
        m_active.put(current);
        _emit(current);
        // The clock restarts here so that time spent on credentials and on the earlier operation
        // does not lower the average speed.
        startMs = nowMs();

        // With a total of 1000, an earlier result of 1000 skips the engine call, while 600 goes on
        // to the resume check. An unknown total never takes this shortcut.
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

            // The serial tells this operation's table entry from a later one under the same id.
            // The byte count is shared with waiters and filled in before the promise finishes, so
            // whoever wakes can read it.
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
                // Kept for later so that the cleanup below runs after a failure as well as after a
                // success.
                opError = std::current_exception();
            }
            // Finished before the checks on self and staleness: a newer attempt may be waiting on
            // this future and has to wake even if this one is abandoned or failed.
            promise->finish();
            if (!self) co_return;
            // A newer attempt may have put its own timer under this id; only a timer carrying this
            // attempt's number is removed.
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

        // An abandoned attempt leaves here without renaming its part file. The newer attempt that
        // waited for it takes over the result and does the commit.
        if (_isStale(id, attempt)) co_return;
        // Whole: the part takes the target's name in one step.
        if (download && QFileInfo::exists(partPath)) localtarget::commitPart(partPath, record.localPath);
        _completeTransfer(id, *result, averageSpeed(*result, resumeAt, startMs));
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, and the trust prompt has to be
        // awaited, so the error is stored and dealt with after the block.
        failure = std::current_exception();
    }

    if (!self) co_return;
    const QString message = errorText(failure);
    // A newer attempt or a cancel owns the transfer's state now, so the error is only logged.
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
    // Once per identity: through a bastion the server's own comes after the bastion's.
    const std::optional<TrustChallenge> challenge = TrustChallenge::tryParse(failure);
    const QString identity = challenge->host + QLatin1Char(':') + QString::number(challenge->port);
    // A second failure over an identity already asked about skips the prompt and ends as a
    // failure, which prevents an endless loop of accepting and failing.
    if (!m_trustAsked.value(id).contains(identity)) {
        m_trustAsked[id].insert(identity);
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
    // Not retryable: an automatic retry would meet the same undecided or refused identity.
    _handleTransferError(id, message, false);
}

// Keeps one timer per transfer id. Each tick copies the engine's progress into the active record
// and emits it only when the byte count has changed.
void TransferQueueService::_startPoll(const QString &id, int attempt, std::uint64_t resumeAt, qint64 startMs)
{
    if (QTimer *old = m_polls.take(id)) {
        old->stop();
        old->deleteLater();
    }
    auto *timer = new QTimer(this);
    timer->setInterval(m_uses.timing.pollMs);
    // Lets _startTransfer recognise its own timer when the engine call ends.
    timer->setProperty("attempt", attempt);
    m_polls.insert(id, timer);
    connect(timer, &QTimer::timeout, this, [this, timer, id, attempt, resumeAt, startMs] {
        // The timer retires itself once its attempt is superseded, and leaves the table entry
        // alone if a newer timer has taken the place.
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
        // The engine's total only fills in an unknown size; a known one is kept.
        if (latest->totalBytes <= 0) latest->totalBytes = qint64(progress->total);
        // Bytes from before the resume do not count: at 5000 bytes, resumed from 1000, after 2000
        // ms the speed is 4000 / 2000 * 1000 = 2000 bytes per second.
        latest->speedBytesPerSecond = averageSpeed(progress->transferred, resumeAt, startMs);
        m_active.put(*latest);
        _emit(*latest);
    });
    timer->start();
}

// Uses the remote file's size as the position to go on from; 0 means from the start. Parameters
// are taken by value because they are read after a wait.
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
    // The file's present size counts before the recorded one, as it may have changed since it was
    // queued.
    const qint64 local = localtarget::fileSize(record.localPath).value_or(record.totalBytes);
    if (local <= 0) co_return std::uint64_t{0};
    QPointer<TransferQueueService> self(this);
    std::shared_ptr<TransferEngine> engine = m_uses.engine();
    try {
        const std::optional<std::uint64_t> remote = co_await engine->getRemoteFileSize(conn, record.remotePath);
        // With 1000 bytes locally, a remote size of 400 resumes at 400. A remote size of 1000 or
        // 1200 starts over, since the remote file is then no shorter part of the local one.
        if (remote && *remote >= 1 && qint64(*remote) < local) co_return *remote;
        co_return std::uint64_t{0};
    } catch (...) {
        // A failed size query does not fail the transfer. Only the log line needs the service,
        // hence the check.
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
    // With a total of 1000, a usable part of 400 bytes resumes at 400, while 0, 1000 or more
    // starts from the beginning. An unknown total never resumes.
    return have > 0 && have < record.totalBytes ? std::uint64_t(have) : 0;
}

// Makes a stopped download's record show what the part file holds rather than the last polled
// value. Uploads are returned unchanged.
TransferModel TransferQueueService::_withPartialProgress(TransferModel record) const
{
    if (record.direction != TransferDirection::download) return record;
    const qint64 have = localtarget::unbrokenSize(localtarget::partPathOf(record.localPath)).value_or(0);
    // A part larger than a known total is ignored: 1200 of 1000 changes nothing. With an unknown
    // total any positive size is accepted.
    if (have <= 0 || (record.totalBytes >= 1 && record.totalBytes < have)) return record;
    record.transferredBytes = have;
    return record;
}

void TransferQueueService::_completeTransfer(const QString &id, std::uint64_t bytes, qint64 speed)
{
    // Taking the record out is also the guard: a second call for the same id finds nothing and
    // returns without emitting or notifying again.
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

// Ends an attempt in one of two ways: the record waits in m_retryWaiting for a timer that requeues
// it, or it is emitted as failed. Either way it leaves the active table first and the queue is run
// again.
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
    // All four conditions must hold. With a limit of 3, counts 0, 1 and 2 lead to another try and
    // count 3 fails for good.
    const bool again = retryable && m_autoRetry && record.retryOnFailure && record.retryCount < m_maxRetryAttempts;
    if (again) {
        const qint64 n = record.retryCount + 1;
        // The delay grows linearly: with a retry unit of 1000 ms, the first retry waits 2000 ms
        // and the third 6000 ms.
        const int delayMs = int(2 * n * m_uses.timing.retryUnitMs);
        m_uses.logger->w(QStringLiteral("Retrying transfer: ") + record.fileName + QStringLiteral(" (attempt ") +
                         QString::number(n) + QLatin1Char('/') + QString::number(m_maxRetryAttempts) +
                         QStringLiteral(" in ") + QString::number(delayMs / 1000.0) + QStringLiteral("s)"));
        record.status = TransferStatus::queued;
        record.retryCount = n;
        record.speedBytesPerSecond = 0;
        record.errorMessage = std::nullopt;
        // The context in m_contexts is kept for a retry, so a later trust prompt can still use it;
        // only the final failure below drops it.
        m_retryWaiting.put(record);
        _emit(record);
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        m_retryTimers.insert(id, timer);
        connect(timer, &QTimer::timeout, this, [this, id, timer] {
            if (m_retryTimers.value(id) == timer) m_retryTimers.remove(id);
            timer->deleteLater();
            // The waiting table decides: if the record was taken out during the delay, the timer
            // does nothing.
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
    // From here on the transfer is over: its error message stays on the record and its prompt
    // context is dropped.
    m_contexts.remove(id);
    _emit(record);
    _notifyFinished(record);
    _processQueue();
    _evictCredentialsCacheIfUnused(record.serverId);
}

// Looks in the cache, then at the open session, and last builds the parameters from the stored
// server and the keychain. Empty means the server is unknown; that outcome is not cached, so the
// next call looks again.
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
    // A copy of the pointer keeps the keychain alive through the waits even if this service is
    // destroyed.
    std::shared_ptr<KeychainService> keychain = m_uses.keychain;
    ServerSecrets secrets;
    secrets.password = co_await keychain->getPassword(serverId);
    // The passphrase is asked for only when the server has a key path.
    if (ServerSession::keyPathOf(*server)) secrets.keyPassphrase = co_await keychain->resolveKeyPassphrase(serverId);
    const ConnectionParams params = ServerSession::connectionParams(*server, secrets);
    // The locals are enough to finish the result without the service; only caching needs it.
    if (self) m_credentialsCache.insert(serverId, params);
    co_return params;
}

// Returns true only when the presenter reports acceptance. An error without a challenge, or no
// presenter, counts as a refusal.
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
        // The shared pointer is copied because the first asker removes the table entry, which
        // would leave the iterator dangling after the wait.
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
        // A prompt that throws counts as a refusal, and the waiters are still woken below.
        accepted = false;
    }
    // Set before the promise finishes, because waiters read it as soon as they wake.
    shared->accepted = accepted;
    promise.finish();
    // The answer is shared only while the prompt is open; a later challenge with the same key asks
    // again.
    if (self) m_trustPrompts.remove(key);
    co_return accepted;
}
