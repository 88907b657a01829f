#pragma once
// One file transfer between the local disk and a saved server, at every stage
// of its life (waiting, running, paused, finished). An immutable value: copy
// it and change the copy; assigning std::nullopt clears an optional field.
// It is also the stored form of the queue: toJson/fromJson with the 21 keys
// in field order, every key written (absent values as null).
#include "base/utils/time/isodatetime.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

enum class TransferDirection { upload, download };

// The order matters: views test ranges of it. completed, failed and
// cancelled are the finished states.
enum class TransferStatus { pending, queued, connecting, transferring, paused, completed, failed, cancelled };

// The queue starts higher priorities first.
enum class TransferPriority { low, normal, high };

QString transferDirectionName(TransferDirection value);
QString transferStatusName(TransferStatus value);
QString transferPriorityName(TransferPriority value);
std::optional<TransferDirection> transferDirectionFromName(const QString &name);
std::optional<TransferStatus> transferStatusFromName(const QString &name);
std::optional<TransferPriority> transferPriorityFromName(const QString &name);
bool isFinished(TransferStatus status);

// A stored transfer object that cannot be read.
class TransferFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct TransferModel
{
    QString id;
    QString serverId;
    TransferDirection direction = TransferDirection::download;
    QString localPath;           // the source of an upload, the destination of a download
    QString remotePath;          // full remote path
    QString fileName;            // last path component, shown and logged
    qint64 totalBytes = 0;       // 0 when not known
    qint64 transferredBytes = 0; // at the destination, an earlier attempt's part included
    TransferStatus status = TransferStatus::pending;
    TransferPriority priority = TransferPriority::normal;
    std::optional<QString> errorMessage;
    qint64 speedBytesPerSecond = 0;
    std::optional<IsoDateTime> queuedAt;
    std::optional<IsoDateTime> startedAt;
    std::optional<IsoDateTime> completedAt;
    bool retryOnFailure = true;
    qint64 retryCount = 0;
    qint64 maxRetries = 3;          // carried; the queue follows its own setting
    bool overwriteExisting = false; // carried
    bool isResume = false;
    std::optional<QString> originalTransferId;

    bool operator==(const TransferModel &) const = default;

    // A new download: id from the clock (newId), pending, normal priority,
    // queued now, the other fields at their defaults.
    static TransferModel download(const QString &fileName, const QString &localPath, const QString &remotePath,
                                  const QString &serverId, qint64 totalBytes);
    // The same for an upload; totalBytes is the local file's size.
    static TransferModel upload(const QString &fileName, const QString &localPath, const QString &remotePath,
                                const QString &serverId, qint64 totalBytes);

    // The creation time in whole milliseconds since the epoch as decimal text.
    // Ids made within the same millisecond get "-1", "-2", ... appended; only
    // a collision adds a suffix.
    static QString newId();

    // 0..100 normally, rounded half away from zero; 0 when the size is unknown;
    // not clamped (a destination larger than recorded gives more than 100).
    int progressPercent() const;
    QString totalSizeDisplay() const;
    QString transferredSizeDisplay() const;
    // "-" while the speed is 0.
    QString speedDisplay() const;

    // The JSON object text: all 21 keys in field order, nulls written.
    QByteArray toJson() const;
    // Required: texts id, serverId, localPath, remotePath, fileName, a known
    // direction and a number totalBytes; every other key may be missing or
    // null (default). Unknown status or priority texts, or values of the
    // wrong type, throw TransferFormatError.
    static TransferModel fromJson(const QJsonObject &json);

    // "TransferModel(id: ..., serverId: ..., ...)" for log lines.
    QString toString() const;
};

// The stored form of a date-time: local time with milliseconds, and three
// more digits only when the microseconds are not zero.
QString transferTimeText(const IsoDateTime &time);

size_t qHash(const TransferModel &model, size_t seed = 0);
