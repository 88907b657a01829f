#pragma once
// Runs every upload and download: a waiting line in priority order, at most
// maxConcurrent attempts at once, progress polled from the engine's tracked
// transfers, resume from the bytes already at the destination, automatic
// retries after a growing delay, a history of at most 500 finished transfers,
// desktop notifications, a keep-alive while busy, and the whole state in box
// "transfers" (written 500 ms after the last change; see
// transferqueuepersistence.cpp).
//
// The engine cannot abort an operation: pause and cancel mark the running
// attempt stale (_stopRequested, and the attempt counter that identifies the
// current attempt) and drop what it returns. A later attempt of the same
// transfer first waits for the abandoned operation (_attemptResults), so two
// operations of one transfer never run at once.
//
// Downloads are written to "<target>.part" and renamed over the target when
// whole (localtarget.h).
//
// A transfer whose server identity is not accepted yet asks the user once
// (the trust prompt); the engine checks the identity before it sends any
// password. Declined, it fails without retry.
#include "base/lifetimes/lazy.h"
#include "core/transfers/transferqueue.h"
#include "engine/enginerecords.h"
#include "orderedtable.h"

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <deque>
#include <exception>
#include <memory>

class Box;
class DesktopNotifications;
class KeepAlive;
class KeychainService;
class LanguageCatalogue;
class Logger;
class QTimer;
class ServerSession;
class ServersRepository;
class SettingsNotifier;
class TransferEngine;
class TrustPromptPresenter;

class TransferQueueService : public TransferQueue
{
    Q_OBJECT
public:
    static inline const QString boxName = QStringLiteral("transfers");
    static inline const QString listKey = QStringLiteral("transfers");
    static inline const QString pausedBySystemKey = QStringLiteral("transfers_paused_by_system");
    // A stored element that cannot be read is kept under this prefix + time.
    static inline const QString unreadableKeyPrefix = QStringLiteral("transfers_unreadable_");
    static constexpr int historyLimit = 500;

    // Intervals; tests shorten them.
    struct Timing
    {
        int pollMs = 250;
        int persistDebounceMs = 500;
        // A write waits at most this long after the first change it carries,
        // so progress announced more often than the debounce cannot hold back
        // a new transfer's write for the whole length of a long transfer.
        int persistMaxWaitMs = 2000;
        int retryUnitMs = 1000; // the n-th retry waits 2 x n units: 2, 4, 6 ... s
    };

    struct Uses
    {
        std::shared_ptr<Logger> logger;
        Lazy<TransferEngine> engine;
        std::shared_ptr<ServersRepository> servers;
        std::shared_ptr<KeychainService> keychain;
        std::shared_ptr<ServerSession> session;     // may be null
        std::shared_ptr<Box> box;                   // null: no persistence
        std::shared_ptr<SettingsNotifier> settings; // may be null: defaults, not followed
        DesktopNotifications *notifications = nullptr;
        std::shared_ptr<KeepAlive> keepAlive;   // may be null
        Lazy<TrustPromptPresenter> trustPrompt; // may be empty: no prompt
        Timing timing;
    };

    explicit TransferQueueService(Uses uses);
    ~TransferQueueService() override;

    // TransferQueue
    void enqueue(TransferModel record) override;
    EnqueueOutcome enqueueDownload(QString serverId, QString remotePath, QString localFolder, qint64 totalBytes,
                                   TransferPriority priority = TransferPriority::normal,
                                   QPointer<QObject> context = {}) override;
    EnqueueOutcome enqueueUpload(QString serverId, QString localPath, QString remoteFolder,
                                 TransferPriority priority = TransferPriority::normal,
                                 QPointer<QObject> context = {}) override;
    void pause(QString id) override;
    void resume(QString id) override;
    void cancel(QString id) override;
    void cancelAll() override;
    void retry(QString id) override;
    void clearHistory(std::optional<QString> serverId = std::nullopt) override;
    void removeFromHistory(QString id) override;
    QList<TransferModel> activeTransfers() const override { return m_active.values(); }
    QList<TransferModel> queuedTransfers() const override;
    QList<TransferModel> pausedTransfers() const override { return m_paused.values(); }
    QList<TransferModel> historyTransfers() const override { return m_history; }
    int maxRetryAttempts() const override { return m_maxRetryAttempts; }

    int maxConcurrent() const { return m_maxConcurrent; }
    // Clamped to 1..10; a higher limit starts waiting transfers at once.
    void setMaxConcurrent(int value);
    // Clamped to 0..10.
    void setMaxRetryAttempts(int value);
    void setAutoRetry(bool value) { m_autoRetry = value; }
    void setNotificationsEnabled(bool value) { m_notificationsEnabled = value; }
    void setLocaleCode(std::optional<QString> value) { m_localeCode = std::move(value); }
    bool notificationsEnabled() const { return m_notificationsEnabled; }
    bool autoRetry() const { return m_autoRetry; }
    std::optional<QString> localeCode() const { return m_localeCode; }
    QSet<QString> pausedBySystem() const { return m_pausedBySystem; }
    bool keepAliveActive() const { return m_keepAliveActive; }

    // Writes the state now, stops every timer, cancels what is running (the
    // announcements are no longer written) and closes the update stream.
    void dispose();
    // Writes the state now (also the write timer's work).
    void persistNow();

private:
    struct PendingOperation
    {
        int serial = 0;
        QFuture<void> done;
        std::shared_ptr<std::optional<std::uint64_t>> bytes; // none: the operation failed
    };

    struct SharedPrompt
    {
        QFuture<void> done;
        bool accepted = false;
    };

    void _emit(const TransferModel &record);
    void _processQueue();
    QCoro::Task<void> _startTransfer(TransferModel record);
    // Many small files in one engine call (transferbatch.cpp).
    bool _batchable(const TransferModel &record) const;
    QList<TransferModel> _takeBatchWith(const TransferModel &first);
    QCoro::Task<void> _startBatch(QList<TransferModel> records);
    // Attempts under way: a many-files call counts once.
    int _runningSlots() const;
    QCoro::Task<std::uint64_t> _uploadResumeOffset(TransferModel record, ConnectionParams conn);
    std::uint64_t _downloadResumeOffset(const TransferModel &record) const;
    TransferModel _withPartialProgress(TransferModel record) const;
    void _completeTransfer(const QString &id, std::uint64_t bytes, qint64 speed);
    void _handleTransferError(const QString &id, const QString &message, bool retryable = true);
    QCoro::Task<std::optional<ConnectionParams>> _getCredentials(QString serverId);
    void _evictCredentialsCacheIfUnused(const QString &serverId);
    void _syncKeepAlive();
    void _notifyFinished(const TransferModel &record);
    std::shared_ptr<const LanguageCatalogue> _l10n() const;
    QString _l10nUi(const char *key, const QString &name) const;
    QCoro::Task<bool> _askTrust(QString id, std::exception_ptr error);
    void _startPoll(const QString &id, int attempt, std::uint64_t resumeAt, qint64 startMs);
    bool _isStale(const QString &id, int attempt) const;
    bool _hasServerWork(const QString &serverId) const;
    void _applySettings();

    // persistence (transferqueuepersistence.cpp)
    void _schedulePersist();
    void _loadPersisted(int clearHistoryAfterDays);
    void _keepUnreadable(const QByteArray &text, const QString &error);

    Uses m_uses;
    std::deque<TransferModel> m_queue;
    OrderedTable m_active;
    OrderedTable m_retryWaiting;
    QHash<QString, QTimer *> m_retryTimers;
    OrderedTable m_paused;
    QSet<QString> m_pausedBySystem;
    QList<TransferModel> m_history;
    QHash<QString, bool> m_stopRequested;
    QHash<QString, int> m_attempts;
    QHash<QString, PendingOperation> m_attemptResults;
    QHash<QString, ConnectionParams> m_credentialsCache;
    QHash<QString, QPointer<QObject>> m_contexts; // screens that asked, for a trust prompt
    QHash<QString, QSet<QString>> m_trustAsked;   // per transfer: the identities (host:port) it asked about
    QSet<QString> m_restored;                     // interrupted by the end of an earlier run
    QHash<QString, int> m_batchOf;                // active transfers inside a many-files call -> the call
    QSet<QString> m_unbatched;                    // left over by such a call: they run on their own
    int m_batchSerial = 0;
    QHash<QString, QTimer *> m_polls;
    QTimer *m_persistTimer = nullptr;
    qint64 m_persistFirstRequestMs = -1; // the oldest change not written yet
    int m_maxConcurrent = 3;
    bool m_autoRetry = true;
    int m_maxRetryAttempts = 3;
    bool m_notificationsEnabled = true;
    std::optional<QString> m_localeCode;
    bool m_keepAliveActive = false;
    bool m_disposed = false;
    bool m_streamClosed = false;
    int m_nextOperation = 0;
    int m_attemptSerial = 0;
    QHash<QString, std::shared_ptr<SharedPrompt>> m_trustPrompts; // host:port fingerprint -> the one prompt
};
