#pragma once
// What one tile of the transfers screen shows of a record: the status colour
// and label, the progress row, the detail line and the two trailing actions.
// Pure functions of the record, the server's name, the queue's retry limit and
// the time now, so the screen's texts are tested without a window.
#include "core/transfers/transfermodel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The list a record belongs to on the screen, in display order.
enum class TransferSection { active, queued, paused, history };

QString transferSectionName(TransferSection section); // "active", "queued", "paused", "history"
// connecting/transferring -> active, paused -> paused, pending/queued -> queued, finished -> history.
TransferSection transferSectionOf(TransferStatus status);

struct TransferTile
{
    QString id; // the transfer's id, or the group's id for a folder group
    TransferSection section = TransferSection::queued;
    QString fileName;
    QString direction; // "upload" or "download"
    QString status;    // the record's status name
    QString tone;      // "accent", "warning", "success", "error", "tertiary"
    QString statusLine; // "{server} · {label}", or the label alone
    bool showsProgress = false;
    double progress = 0; // 0..1 for the bar
    int percent = 0;     // progressPercent (rounded)
    QString detail;      // "" for none
    bool detailIsError = false;
    QString firstAction;  // "cancel", "pause", "resume", "done", "retry"
    QString secondAction; // "", "cancel", "remove"
    bool isGroup = false;
    QStringList memberIds; // the transfers an action applies to

    bool operator==(const TransferTile &) const = default;
};

// "Queued" / "Retrying (n/max)" / "Connecting…" / "Transferring" / "Paused" /
// "Completed" / "Failed" / "Cancelled".
QString transferStatusLabel(const TransferModel &record, int maxRetryAttempts);

// The time of day (system's 12/24-hour preference) when `completedAt` is on
// the date of `now`, else the short month and day, in the UI language.
QString completionTimeText(const QDateTime &completedAt, const QDateTime &now);

// The detail line, or "" when the status has none.
QString transferDetail(const TransferModel &record, const QDateTime &now);

TransferTile makeTransferTile(const TransferModel &record, const std::optional<QString> &serverName,
                              int maxRetryAttempts, const QDateTime &now);

// The members of one folder group that stand in the same section, as one tile:
// bytes and speeds summed, the status that most needs attention, the latest
// completion, the first error. `members` must not be empty.
TransferTile makeGroupTile(const QString &groupId, const QString &folderName, const QList<TransferModel> &members,
                           const std::optional<QString> &serverName, int maxRetryAttempts, const QDateTime &now);
