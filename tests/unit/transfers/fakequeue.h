/*
 * Lets a test play the queue's side by hand: it fills the four public lists, the getters return
 * them as they are, and the recorded commands land in calls as verb and id. Pause, resume, cancel
 * and retry move nothing between the lists, so the test itself has to change them to show an
 * effect. The two history commands may also edit the history list. The free function record builds
 * entries for these lists.
 */
#pragma once
// A TransferQueue that only keeps four lists and records the calls made on
// it: enough for the logic of the transfers views, which read the lists and
// hand commands back.
#include "core/transfers/transferqueue.h"

#include <QStringList>

class FakeQueue : public TransferQueue
{
public:
    QList<TransferModel> active, queued, paused, history;
    QStringList calls; // "pause:<id>", "cancelAll", "clearHistory:*" ...
    int retryLimit = 3;

    void enqueue(TransferModel record) override { calls.append(QStringLiteral("enqueue:") + record.id); }
    // Both enqueue calls for paths return a default-built outcome and add nothing to calls; the
    // one for a finished record does log.
    EnqueueOutcome enqueueDownload(QString, QString, QString, qint64, TransferPriority, QPointer<QObject>) override
    {
        return {};
    }
    EnqueueOutcome enqueueUpload(QString, QString, QString, TransferPriority, QPointer<QObject>) override { return {}; }
    void pause(QString id) override { calls.append(QStringLiteral("pause:") + id); }
    void resume(QString id) override { calls.append(QStringLiteral("resume:") + id); }
    void cancel(QString id) override { calls.append(QStringLiteral("cancel:") + id); }
    void cancelAll() override { calls.append(QStringLiteral("cancelAll")); }
    void retry(QString id) override { calls.append(QStringLiteral("retry:") + id); }
    void clearHistory(std::optional<QString> serverId) override
    {
        calls.append(QStringLiteral("clearHistory:") + serverId.value_or(QStringLiteral("*")));
        // Given s1, the text is clearHistory:s1 and the list stays as it is.
        if (!serverId) history.clear();
    }
    void removeFromHistory(QString id) override
    {
        calls.append(QStringLiteral("removeFromHistory:") + id);
        history.removeIf([&](const TransferModel &r) { return r.id == id; });
    }
    QList<TransferModel> activeTransfers() const override { return active; }
    QList<TransferModel> queuedTransfers() const override { return queued; }
    QList<TransferModel> pausedTransfers() const override { return paused; }
    QList<TransferModel> historyTransfers() const override { return history; }
    int maxRetryAttempts() const override { return retryLimit; }
};

// The id feeds the paths and the name: "a" gives /tmp/a, /srv/a and a.bin.
inline TransferModel record(const QString &id, TransferStatus status, qint64 transferred = 0, qint64 total = 1000,
                            const QString &serverId = QStringLiteral("s1"))
{
    TransferModel r;
    r.id = id;
    r.serverId = serverId;
    r.direction = TransferDirection::download;
    r.localPath = QStringLiteral("/tmp/") + id;
    r.remotePath = QStringLiteral("/srv/") + id;
    r.fileName = id + QStringLiteral(".bin");
    r.totalBytes = total;
    r.transferredBytes = transferred;
    r.status = status;
    return r;
}
