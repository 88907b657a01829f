#pragma once
// One row of the transfers panel: what the browser shows of a transfer of
// the open server. Built from the queue's record; the panel draws it.
#include "transfermodel.h"

#include <QString>
#include <optional>

enum class TransferItemStatus { pending, active, paused, completed, failed };

struct TransferItemData
{
    QString id;
    QString fileName;
    TransferDirection direction = TransferDirection::download;
    TransferItemStatus status = TransferItemStatus::pending;
    qint64 totalBytes = 0;
    qint64 transferredBytes = 0;
    qint64 speedBytesPerSecond = 0;
    std::optional<QString> errorMessage;

    bool operator==(const TransferItemData &) const = default;
};

// pending and queued wait; connecting and transferring run; failed and
// cancelled both show as failed.
inline TransferItemStatus transferItemStatus(TransferStatus status)
{
    switch (status) {
    case TransferStatus::pending:
    case TransferStatus::queued: return TransferItemStatus::pending;
    case TransferStatus::connecting:
    case TransferStatus::transferring: return TransferItemStatus::active;
    case TransferStatus::paused: return TransferItemStatus::paused;
    case TransferStatus::completed: return TransferItemStatus::completed;
    case TransferStatus::failed:
    case TransferStatus::cancelled: return TransferItemStatus::failed;
    }
    return TransferItemStatus::failed;
}

inline TransferItemData toTransferItemData(const TransferModel &record)
{
    return TransferItemData{record.id,
                            record.fileName,
                            record.direction,
                            transferItemStatus(record.status),
                            record.totalBytes,
                            record.transferredBytes,
                            record.speedBytesPerSecond,
                            record.errorMessage};
}
