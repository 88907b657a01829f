#pragma once
// Records of the server sync: the queued operations and the outcome of a run.
#include "base/utils/time/isodatetime.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

enum class SyncOperationType { push, del };

// One queued change that could not reach the service; at most one per server.
struct PendingSyncOperation
{
    SyncOperationType type = SyncOperationType::push;
    QString serverId;
    std::optional<QJsonObject> serverData; // the cloud object when queued ("push" only)
    IsoDateTime createdAt;

    bool operator==(const PendingSyncOperation &) const = default;
    QJsonObject toJson() const;
    // Unknown "type" reads as push; a missing or unreadable "createdAt" as `now`.
    static PendingSyncOperation fromJson(const QJsonObject &json, const IsoDateTime &now);
};

enum class SyncErrorCode { alreadyRunning, notLoggedIn, vaultLocked, offline };

struct SyncResult
{
    bool success = false;
    std::optional<QString> message;
    std::optional<SyncErrorCode> errorCode;
    std::optional<QDateTime> syncedAt;
    bool offline = false;
};

namespace PendingQueue {
// A missing entry, or text that is not a JSON list, is an empty queue.
QList<PendingSyncOperation> parse(const std::optional<QString> &text, const IsoDateTime &now);
QString serialize(const QList<PendingSyncOperation> &queue);
// Removes every operation of the same server, then appends.
QList<PendingSyncOperation> enqueue(QList<PendingSyncOperation> queue, const PendingSyncOperation &operation);
} // namespace PendingQueue
