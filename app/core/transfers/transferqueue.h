#pragma once
// The transfer queue as its users see it (the browser feeds it and shows it;
// the service lives in the transfers feature and the shell wires it). Every
// operation returns at once; each change of a transfer is announced on
// transferUpdated, after the operation's own work (queued connection), and
// the announced record is the freshest copy of that transfer.
#include "transfermodel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// What enqueueing gave: the new transfer's id, or why nothing was enqueued
// (a text for the user, from the catalogue).
struct EnqueueOutcome
{
    std::optional<QString> id;
    QString error;
    bool ok() const { return id.has_value(); }
};

class TransferQueue : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Adds a copy of the record, queued now, at the back of the waiting line.
    virtual void enqueue(TransferModel record) = 0;
    // A download of `remotePath` into `localFolder`, under the last component
    // of the remote path. A name that would leave the folder ("..", "/",
    // "\\", a drive prefix, control characters) is refused. context: the
    // screen that asks, for a trust prompt's window (may be null).
    virtual EnqueueOutcome enqueueDownload(QString serverId, QString remotePath, QString localFolder, qint64 totalBytes,
                                           TransferPriority priority = TransferPriority::normal,
                                           QPointer<QObject> context = {}) = 0;
    // An upload of the local file into the remote folder under its own name.
    virtual EnqueueOutcome enqueueUpload(QString serverId, QString localPath, QString remoteFolder,
                                         TransferPriority priority = TransferPriority::normal,
                                         QPointer<QObject> context = {}) = 0;

    virtual void pause(QString id) = 0;
    virtual void resume(QString id) = 0;
    virtual void cancel(QString id) = 0;
    virtual void cancelAll() = 0;
    // A failed or cancelled transfer of the history starts afresh (from byte 0)
    // under the same id, at the back of the waiting line.
    virtual void retry(QString id) = 0;
    // Without a server: the whole history. Announces nothing.
    virtual void clearHistory(std::optional<QString> serverId = std::nullopt) = 0;
    virtual void removeFromHistory(QString id) = 0;

    // Fresh lists the caller may keep.
    virtual QList<TransferModel> activeTransfers() const = 0;
    virtual QList<TransferModel> queuedTransfers() const = 0; // waiting line, then retry waits
    virtual QList<TransferModel> pausedTransfers() const = 0;
    virtual QList<TransferModel> historyTransfers() const = 0; // newest first
    virtual int maxRetryAttempts() const = 0;

Q_SIGNALS:
    // One transfer changed (or was added); the record is its newest state.
    void transferUpdated(const TransferModel &record);
};

Q_DECLARE_METATYPE(TransferModel)
