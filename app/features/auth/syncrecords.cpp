/*
 * Turns queued sync operations into JSON and back, and keeps the queue as one compact JSON list.
 * Reading is lenient: parse drops entries that are not objects and fromJson fills in defaults, so
 * a damaged entry does not block the others. enqueue works on a copy and returns the new queue,
 * which the caller must store.
 */
#include "syncrecords.h"

#include <QJsonArray>
#include <QJsonDocument>

QJsonObject PendingSyncOperation::toJson() const
{
    return QJsonObject{
        {QStringLiteral("type"), type == SyncOperationType::del ? QStringLiteral("delete") : QStringLiteral("push")},
        {QStringLiteral("serverId"), serverId},
        {QStringLiteral("serverData"), serverData ? QJsonValue(*serverData) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("createdAt"), createdAt.toIsoString()},
    };
}

PendingSyncOperation PendingSyncOperation::fromJson(const QJsonObject &json, const IsoDateTime &now)
{
    PendingSyncOperation op;
    op.type = json.value(QLatin1String("type")).toString() == QLatin1String("delete") ? SyncOperationType::del
                                                                                      : SyncOperationType::push;
    const QJsonValue id = json.value(QLatin1String("serverId"));
    // A numeric id is accepted and becomes text: 17 reads as "17".
    op.serverId = id.isDouble() ? QString::number(qint64(id.toDouble())) : id.toString();
    const QJsonValue data = json.value(QLatin1String("serverData"));
    // Anything but an object, including the null toJson writes for a deletion, leaves serverData
    // empty.
    if (data.isObject()) op.serverData = data.toObject();
    op.createdAt = IsoDateTime::parse(json.value(QLatin1String("createdAt")).toString()).value_or(now);
    return op;
}

namespace PendingQueue {

QList<PendingSyncOperation> parse(const std::optional<QString> &text, const IsoDateTime &now)
{
    QList<PendingSyncOperation> queue;
    if (!text) return queue;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isArray()) return queue;
    for (const QJsonValue &v : doc.array())
        if (v.isObject()) queue << PendingSyncOperation::fromJson(v.toObject(), now);
    return queue;
}

QString serialize(const QList<PendingSyncOperation> &queue)
{
    QJsonArray array;
    for (const auto &op : queue) array.append(op.toJson());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QList<PendingSyncOperation> enqueue(QList<PendingSyncOperation> queue, const PendingSyncOperation &operation)
{
    // The newest change replaces older ones and goes to the end: push A, push B, then delete A
    // leaves push B, delete A.
    queue.removeIf([&](const PendingSyncOperation &op) { return op.serverId == operation.serverId; });
    queue.append(operation);
    return queue;
}

} // namespace PendingQueue
