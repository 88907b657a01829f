#include "transfertile.h"

#include "l10n/l10n.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QString separator = QStringLiteral(" · ");

QString tone(TransferStatus status)
{
    switch (status) {
    case TransferStatus::paused: return QStringLiteral("warning");
    case TransferStatus::completed: return QStringLiteral("success");
    case TransferStatus::failed: return QStringLiteral("error");
    case TransferStatus::cancelled: return QStringLiteral("tertiary");
    // The waiting and the running statuses (pending, queued, connecting, transferring) share the
    // accent colour; their labels tell them apart.
    default: return QStringLiteral("accent");
    }
}

// Finished records show no bar, not even a failed one that stopped halfway.
bool showsProgress(const TransferModel &record)
{
    switch (record.status) {
    case TransferStatus::connecting:
    case TransferStatus::transferring:
    case TransferStatus::paused: return true;
    case TransferStatus::pending:
    case TransferStatus::queued: return record.transferredBytes > 0; // restored with bytes already there
    default: return false;
    }
}

// Which of the active, queued and paused statuses a folder group shows: the
// most advanced one among its members of that section.
TransferStatus groupStatus(const QList<TransferModel> &members)
{
    auto has = [&](TransferStatus s) {
        return std::any_of(members.cbegin(), members.cend(), [s](const TransferModel &r) { return r.status == s; });
    };
    // The first member decides the section for the whole group, so the caller must pass a
    // non-empty list whose members all stand in one section.
    switch (transferSectionOf(members.first().status)) {
    case TransferSection::active: return has(TransferStatus::transferring) ? TransferStatus::transferring : TransferStatus::connecting;
    case TransferSection::queued: return has(TransferStatus::queued) ? TransferStatus::queued : TransferStatus::pending;
    case TransferSection::paused: return TransferStatus::paused;
    case TransferSection::history:
        // One failed file marks the finished group as failed, whatever the others did, so the tile
        // shows the error and offers retry. Cancelled comes next, and completed is left for a
        // group with neither.
        if (has(TransferStatus::failed)) return TransferStatus::failed;
        if (has(TransferStatus::cancelled)) return TransferStatus::cancelled;
        return TransferStatus::completed;
    }
    return TransferStatus::completed;
}

} // namespace

QString transferSectionName(TransferSection section)
{
    switch (section) {
    case TransferSection::active: return QStringLiteral("active");
    case TransferSection::queued: return QStringLiteral("queued");
    case TransferSection::paused: return QStringLiteral("paused");
    case TransferSection::history: return QStringLiteral("history");
    }
    return QStringLiteral("history");
}

TransferSection transferSectionOf(TransferStatus status)
{
    switch (status) {
    case TransferStatus::connecting:
    case TransferStatus::transferring: return TransferSection::active;
    case TransferStatus::paused: return TransferSection::paused;
    case TransferStatus::pending:
    case TransferStatus::queued: return TransferSection::queued;
    // Completed, failed and cancelled land here, and so would a status added later until it gets
    // its own case.
    default: return TransferSection::history;
    }
}

QString transferStatusLabel(const TransferModel &record, int maxRetryAttempts)
{
    switch (record.status) {
    case TransferStatus::pending:
    case TransferStatus::queued:
        // A waiting record that has already been tried shows its attempt instead of the plain
        // label: retryCount 2 with a limit of 5 fills in attempt 2 and maximum 5.
        if (record.retryCount == 0) return qtTrId("transfers_status_queued");
        return l10n::text("transfers_status_retryWaiting",
                          {{QStringLiteral("attempt"), record.retryCount}, {QStringLiteral("maximum"), maxRetryAttempts}});
    case TransferStatus::connecting: return qtTrId("transfers_status_connecting");
    case TransferStatus::transferring: return qtTrId("transfers_status_transferring");
    case TransferStatus::paused: return qtTrId("transfers_status_paused");
    case TransferStatus::completed: return qtTrId("transfers_status_completed");
    case TransferStatus::failed: return qtTrId("transfers_status_failed");
    case TransferStatus::cancelled: return qtTrId("transfers_status_cancelled");
    }
    return {};
}

// Each date is read in its own value's time zone, so both arguments should be in the same one.
// Only the calendar date counts: a transfer finished at 23:59 shows its day, not its time, when
// viewed at 00:01.
QString completionTimeText(const QDateTime &completedAt, const QDateTime &now)
{
    const QLocale ui;
    if (completedAt.date() == now.date()) {
        // The system's hour cycle, to the minute (some systems' short format carries seconds).
        QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
        // Cuts the seconds together with the separator before them: "HH:mm:ss" becomes "HH:mm",
        // and "h:mm:ss AP" keeps its AM/PM part as "h:mm AP".
        format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
        return ui.toString(completedAt.time(), format);
    }
    // The short month and the day, in the order of the language.
    const QString month = ui.monthName(completedAt.date().month(), QLocale::ShortFormat);
    const QString day = QString::number(completedAt.date().day());
    // For 5 March, English gives "Mar 5", Japanese and Chinese give "3月5日", and the default order
    // puts the day before the month.
    switch (ui.language()) {
    case QLocale::English: return month + u' ' + day;
    case QLocale::Japanese:
    case QLocale::Chinese: return ui.toString(completedAt.date(), QStringLiteral("M月d日"));
    default: return day + u' ' + month;
    }
}

QString transferDetail(const TransferModel &record, const QDateTime &now)
{
    switch (record.status) {
    case TransferStatus::connecting:
    case TransferStatus::transferring: {
        QString text = record.transferredSizeDisplay() + QStringLiteral(" / ") + record.totalSizeDisplay();
        // A speed below one byte per second is left out, so a stalled or just started transfer
        // shows the sizes alone.
        if (record.speedBytesPerSecond >= 1) text += separator + record.speedDisplay();
        return text;
    }
    case TransferStatus::paused:
        return record.transferredSizeDisplay() + QStringLiteral(" / ") + record.totalSizeDisplay();
    case TransferStatus::completed: {
        QString text = record.totalSizeDisplay();
        if (record.completedAt) text += separator + completionTimeText(record.completedAt->toDateTime(), now);
        return text;
    }
    // A failed record without a message, or with only blanks in it, gives an empty detail line.
    case TransferStatus::failed: return record.errorMessage.value_or(QString()).trimmed();
    case TransferStatus::pending:
    case TransferStatus::queued:
    // A total of 0 gives no text rather than a size of zero.
    case TransferStatus::cancelled: return record.totalBytes == 0 ? QString() : record.totalSizeDisplay();
    }
    return {};
}

TransferTile makeTransferTile(const TransferModel &record, const std::optional<QString> &serverName,
                              int maxRetryAttempts, const QDateTime &now)
{
    TransferTile tile;
    tile.id = record.id;
    tile.section = transferSectionOf(record.status);
    tile.fileName = record.fileName;
    tile.direction = transferDirectionName(record.direction);
    tile.status = transferStatusName(record.status);
    tile.tone = tone(record.status);
    const QString label = transferStatusLabel(record, maxRetryAttempts);
    // Without a server name the label stands alone, with no separator in front.
    tile.statusLine = serverName ? *serverName + separator + label : label;
    tile.showsProgress = showsProgress(record);
    // The check for a total of 0 avoids dividing by zero, and the clamp keeps the bar within its
    // range when more bytes are counted than the total: 120 of 100 gives 1.0.
    tile.progress = record.totalBytes <= 0 ? 0.0 : std::clamp(double(record.transferredBytes) / double(record.totalBytes), 0.0, 1.0);
    tile.percent = record.progressPercent();
    tile.detail = transferDetail(record, now);
    tile.detailIsError = record.status == TransferStatus::failed;
    switch (record.status) {
    case TransferStatus::pending:
    case TransferStatus::queued: tile.firstAction = QStringLiteral("cancel"); break;
    case TransferStatus::connecting:
    case TransferStatus::transferring:
        tile.firstAction = QStringLiteral("pause");
        tile.secondAction = QStringLiteral("cancel");
        break;
    case TransferStatus::paused:
        tile.firstAction = QStringLiteral("resume");
        tile.secondAction = QStringLiteral("cancel");
        break;
    case TransferStatus::completed:
        tile.firstAction = QStringLiteral("done");
        tile.secondAction = QStringLiteral("remove");
        break;
    case TransferStatus::failed:
    case TransferStatus::cancelled:
        tile.firstAction = QStringLiteral("retry");
        tile.secondAction = QStringLiteral("remove");
        break;
    }
    // A single transfer is its own only member, so actions and the file count need no special case
    // for it.
    tile.memberIds = {record.id};
    return tile;
}

TransferTile makeGroupTile(const QString &groupId, const QString &folderName, const QList<TransferModel> &members,
                           const std::optional<QString> &serverName, int maxRetryAttempts, const QDateTime &now)
{
    // One record standing for the lot, so the group reads like a file.
    TransferModel sum = members.first();
    sum.id = groupId;
    sum.fileName = folderName;
    // The chosen status lies in the same section as the members, so the section that
    // makeTransferTile derives from it is theirs too.
    sum.status = groupStatus(members);
    // The record began as a copy of the first member, so its sums must restart at zero or the loop
    // would count that member twice.
    sum.totalBytes = 0;
    sum.transferredBytes = 0;
    sum.speedBytesPerSecond = 0;
    sum.retryCount = members.first().retryCount;
    sum.errorMessage.reset();
    sum.completedAt.reset();
    QStringList ids;
    for (const TransferModel &r : members) {
        ids.append(r.id);
        sum.totalBytes += r.totalBytes;
        sum.transferredBytes += r.transferredBytes;
        sum.speedBytesPerSecond += r.speedBytesPerSecond;
        // The lowest count wins, so a waiting group reads as retrying only once every member has
        // been retried: counts of 0 and 2 give the plain queued label, 1 and 3 give attempt 1.
        sum.retryCount = std::min(sum.retryCount, r.retryCount);
        // Keeps the first message in member order that is not blank; later failures do not replace
        // it.
        if (!sum.errorMessage && r.status == TransferStatus::failed && r.errorMessage
            && !r.errorMessage->trimmed().isEmpty())
            sum.errorMessage = r.errorMessage;
        if (r.completedAt && (!sum.completedAt
                              || r.completedAt->microsecondsSinceEpoch() > sum.completedAt->microsecondsSinceEpoch()))
            sum.completedAt = r.completedAt;
    }
    // Progress is weighted by bytes, not by files: one member at 10 of 10 and another at 0 of 90
    // give 0.1, not one half.
    TransferTile tile = makeTransferTile(sum, serverName, maxRetryAttempts, now);
    tile.isGroup = true;
    // Replaces the list makeTransferTile filled with the group's id, which is not the id of a
    // transfer that an action could reach.
    tile.memberIds = ids;
    return tile;
}
