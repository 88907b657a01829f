// What a tile of the transfers screen says and offers for each state of a
// transfer: status labels with retries, when the progress row shows, the
// detail line, completion times and the two actions.
#include "fakequeue.h"
#include "features/transfers/transfertile.h"
#include "l10n/applocalizations.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Checks what makeTransferTile, makeGroupTile, transferStatusLabel and transferDetail derive from
// a transfer record. Each test builds records with record(), adjusts single fields and compares
// the derived text, numbers and action names with literals. The fixture pins language and locale,
// and the current time is passed in as a constant, so the results do not depend on the machine or
// the day of the run. Tables cover the statuses first, then come the detail line and the tile that
// stands for a group.
class TransferTileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The expectations are English literals, so the text language and the default locale both
        // have to be fixed before a tile is made.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // The default QLocale belongs to the whole process. Without this reset, later tests in the
    // same binary would run with the US locale.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // 15:30 leaves room for "an hour ago" (14:30) on the same day, while December 16 is the day
    // before. DetailLine needs both cases.
    const QDateTime now{QDate(2026, 12, 17), QTime(15, 30)};
};

} // namespace

TEST_F(TransferTileTest, StatusLabelsAndServerName)
{
    struct Case
    {
        TransferStatus status;
        qint64 retryCount;
        const char *label;
    };
    // Pending shares its label with queued. A retry count above zero turns a queued transfer into
    // "Retrying": count 2 with a limit of 3 reads "(2/3)".
    const Case cases[] = {
        {TransferStatus::queued, 0, "Queued"},
        {TransferStatus::pending, 0, "Queued"},
        {TransferStatus::queued, 2, "Retrying (2/3)"},
        {TransferStatus::connecting, 0, "Connecting…"},
        {TransferStatus::transferring, 0, "Transferring"},
        {TransferStatus::paused, 0, "Paused"},
        {TransferStatus::completed, 0, "Completed"},
        {TransferStatus::failed, 0, "Failed"},
        {TransferStatus::cancelled, 0, "Cancelled"},
    };
    for (const Case &c : cases) {
        TransferModel r = record(QStringLiteral("t"), c.status);
        r.retryCount = c.retryCount;
        // The second argument is the retry limit, the 3 in "2/3". The label is decoded as UTF-8
        // because "Connecting…" holds a character outside ASCII.
        EXPECT_EQ(transferStatusLabel(r, 3), QString::fromUtf8(c.label));
        EXPECT_EQ(makeTransferTile(r, QStringLiteral("Prod"), 3, now).statusLine,
                  QStringLiteral("Prod · ") + QString::fromUtf8(c.label));
        // Without a server name the separator goes too, so the line is the bare label.
        EXPECT_EQ(makeTransferTile(r, std::nullopt, 3, now).statusLine, QString::fromUtf8(c.label));
    }
}

TEST_F(TransferTileTest, ProgressRowToneAndActions)
{
    struct Case
    {
        TransferStatus status;
        qint64 transferred;
        bool showsProgress;
        const char *tone, *first, *second;
    };
    const qint64 tenMb = 10 * 1024 * 1024;
    // Bytes decide for a queued transfer: 0 hides the progress row, 10 MB shows it. Connecting
    // shows it even at 0, and the three finished states hide it even when bytes have moved.
    const Case cases[] = {
        {TransferStatus::queued, 0, false, "accent", "cancel", ""},
        {TransferStatus::queued, tenMb, true, "accent", "cancel", ""}, // restored and resumed
        {TransferStatus::pending, 0, false, "accent", "cancel", ""},
        {TransferStatus::connecting, 0, true, "accent", "pause", "cancel"},
        {TransferStatus::transferring, tenMb, true, "accent", "pause", "cancel"},
        {TransferStatus::paused, tenMb, true, "warning", "resume", "cancel"},
        {TransferStatus::completed, 4 * tenMb, false, "success", "done", "remove"},
        {TransferStatus::failed, tenMb, false, "error", "retry", "remove"},
        {TransferStatus::cancelled, tenMb, false, "tertiary", "retry", "remove"},
    };
    for (const Case &c : cases) {
        const TransferTile tile =
            makeTransferTile(record(QStringLiteral("t"), c.status, c.transferred, 4 * tenMb), std::nullopt, 3, now);
        // The rows carry no description of their own, so the status name tells which one failed.
        const QString name = transferStatusName(c.status);
        EXPECT_EQ(tile.showsProgress, c.showsProgress) << name.toStdString();
        EXPECT_EQ(tile.tone, QString::fromLatin1(c.tone)) << name.toStdString();
        EXPECT_EQ(tile.firstAction, QString::fromLatin1(c.first)) << name.toStdString();
        EXPECT_EQ(tile.secondAction, QString::fromLatin1(c.second)) << name.toStdString();
        // This is compared with the function, not with a literal. It proves that tile and section
        // rule agree, not which section is right.
        EXPECT_EQ(tile.section, transferSectionOf(c.status));
    }
    // The screen rounds where the panel cuts: 2 of 3 bytes is 67 % here.
    EXPECT_EQ(makeTransferTile(record("t", TransferStatus::transferring, 1, 3), std::nullopt, 3, now).percent, 33);
    // 2/3 is 66.67 %, which rounds up to 67; 1/3 above is 33.33 % and rounds down to 33.
    EXPECT_EQ(makeTransferTile(record("t", TransferStatus::transferring, 2, 3), std::nullopt, 3, now).percent, 67);
    // A total of 0 must not be used as a divisor. Progress stays 0.0 although 5 bytes are
    // reported.
    EXPECT_EQ(makeTransferTile(record("t", TransferStatus::transferring, 5, 0), std::nullopt, 3, now).progress, 0.0);
}

TEST_F(TransferTileTest, DetailLine)
{
    // Sizes count in steps of 1024 with one decimal: 524288 bytes are "512.0 KB" and 2097152 are
    // "2.0 MB". No speed is set yet, so that part is left out.
    TransferModel running = record(QStringLiteral("t"), TransferStatus::transferring, 512 * 1024, 2 * 1024 * 1024);
    EXPECT_EQ(transferDetail(running, now), QStringLiteral("512.0 KB / 2.0 MB"));
    // 1536 * 1024 = 1572864 bytes per second, divided by 1048576 gives 1.5 MB/s.
    running.speedBytesPerSecond = 1536 * 1024;
    EXPECT_EQ(transferDetail(running, now), QStringLiteral("512.0 KB / 2.0 MB · 1.5 MB/s"));

    // The copy keeps the speed set above, so its absence from the text comes from the paused
    // status and not from a missing value.
    TransferModel paused = running;
    paused.status = TransferStatus::paused;
    EXPECT_EQ(transferDetail(paused, now), QStringLiteral("512.0 KB / 2.0 MB"));

    // A completed transfer shows one size instead of "2.0 KB / 2.0 KB", and no separator while the
    // completion time is unknown.
    TransferModel done = record(QStringLiteral("t"), TransferStatus::completed, 2048, 2048);
    EXPECT_EQ(transferDetail(done, now), QStringLiteral("2.0 KB"));
    done.completedAt = IsoDateTime::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    EXPECT_EQ(transferDetail(done, now), QStringLiteral("2.0 KB · Dec 16"));
    const QDateTime anHourAgo = now.addSecs(-3600);
    done.completedAt = IsoDateTime::fromDateTime(anHourAgo);
    // One colon rules out seconds. The minutes "30" appear in both a 12-hour and a 24-hour
    // rendering of 14:30, so the check does not depend on the clock style.
    EXPECT_EQ(completionTimeText(anHourAgo, now).count(u':'), 1); // hours and minutes
    EXPECT_TRUE(completionTimeText(anHourAgo, now).contains(QStringLiteral("30")));
    EXPECT_EQ(transferDetail(done, now), QStringLiteral("2.0 KB · ") + completionTimeText(anHourAgo, now));

    TransferModel failed = record(QStringLiteral("t"), TransferStatus::failed);
    // Blank space at both ends is trimmed while the inner line breaks stay. All eight lines reach
    // the tile.
    failed.errorMessage = QStringLiteral("\n line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8  \n");
    const TransferTile failedTile = makeTransferTile(failed, std::nullopt, 3, now);
    EXPECT_EQ(failedTile.detail, QStringLiteral("line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8"));
    EXPECT_TRUE(failedTile.detailIsError); // the view shows 6 lines of it
    // A message of spaces trims down to nothing and then counts the same as no message at all.
    failed.errorMessage = QStringLiteral("  ");
    EXPECT_EQ(transferDetail(failed, now), QString());
    failed.errorMessage.reset();
    EXPECT_EQ(transferDetail(failed, now), QString());

    EXPECT_EQ(transferDetail(record(QStringLiteral("t"), TransferStatus::queued, 0, 0), now), QString());
    // A cancelled transfer shows its total size, 1024 bytes, and not the 10 bytes that had
    // arrived.
    EXPECT_EQ(transferDetail(record(QStringLiteral("t"), TransferStatus::cancelled, 10, 1024), now), QStringLiteral("1.0 KB"));
}

TEST_F(TransferTileTest, GroupTileSumsItsMembers)
{
    // One completed, one failed and one cancelled member: the failed one decides. Its status, its
    // error text and the retry action become those of the group.
    TransferModel a = record(QStringLiteral("a"), TransferStatus::completed, 1000, 1000);
    a.completedAt = IsoDateTime::fromDateTime(now.addSecs(-60));
    TransferModel b = record(QStringLiteral("b"), TransferStatus::failed, 10, 1000);
    b.errorMessage = QStringLiteral("No space left");
    TransferModel c = record(QStringLiteral("c"), TransferStatus::cancelled, 0, 2000);
    const TransferTile tile = makeGroupTile(QStringLiteral("g"), QStringLiteral("photos"), {a, b, c},
                                            QStringLiteral("Prod"), 3, now);
    EXPECT_TRUE(tile.isGroup);
    EXPECT_EQ(tile.id, u"g");
    EXPECT_EQ(tile.fileName, u"photos");
    EXPECT_EQ(tile.status, u"failed");
    EXPECT_EQ(tile.detail, u"No space left");
    EXPECT_EQ(tile.statusLine, u"Prod · Failed");
    EXPECT_EQ(tile.firstAction, u"retry");
    // The ids keep the order in which the members were passed.
    EXPECT_EQ(tile.memberIds, (QStringList{"a", "b", "c"}));

    // A transferring member outweighs one that is still connecting. The percentage comes from
    // summed bytes: (0 + 100) / (300 + 100) = 25 %, where averaging 0 % and 100 % would give 50 %.
    const TransferTile running = makeGroupTile(
        QStringLiteral("g"), QStringLiteral("photos"),
        {record("a", TransferStatus::connecting, 0, 300), record("b", TransferStatus::transferring, 100, 100)},
        std::nullopt, 3, now);
    EXPECT_EQ(running.status, u"transferring");
    EXPECT_EQ(running.percent, 25);
    EXPECT_EQ(running.detail, QStringLiteral("100 B / 400 B"));
}
