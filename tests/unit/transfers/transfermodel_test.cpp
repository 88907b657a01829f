// The transfer record: its stored JSON text to the byte, what reading
// accepts and refuses, and the derived values.
#include "core/transfers/transfermodel.h"

#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Text that is not a JSON object comes out as an empty object here, so a typing slip in a test's
// text would look like missing keys.
QJsonObject parse(const char *text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

// The fields not set here stay at their defaults, which the expected text of the first test spells
// out.
TransferModel sample()
{
    TransferModel m;
    m.id = QStringLiteral("1718000000123");
    m.serverId = QStringLiteral("s1");
    m.direction = TransferDirection::download;
    m.localPath = QStringLiteral("/home/u/Downloads/a.bin");
    m.remotePath = QStringLiteral("/srv/a.bin");
    m.fileName = QStringLiteral("a.bin");
    m.totalBytes = 3;
    m.queuedAt = IsoDateTime::parse(QStringLiteral("2024-06-10T14:03:07.123"));
    // Six decimals here against three in queuedAt: the stored text must keep the precision that
    // each time was read with.
    m.startedAt = IsoDateTime::parse(QStringLiteral("2024-06-10T14:03:07.123456"));
    return m;
}

TEST(TransferModel, WritesTheTwentyOneKeysInOrderWithNulls)
{
    // Compares bytes, so the order of the keys counts. A QJsonObject sorts its keys by name, so
    // writing through one would put completedAt first and fail here.
    EXPECT_EQ(sample().toJson(),
              QByteArray(R"({"id":"1718000000123","serverId":"s1","direction":"download",)"
                         R"("localPath":"/home/u/Downloads/a.bin","remotePath":"/srv/a.bin","fileName":"a.bin",)"
                         R"("totalBytes":3,"transferredBytes":0,"status":"pending","priority":"normal",)"
                         R"("errorMessage":null,"speedBytesPerSecond":0,"queuedAt":"2024-06-10T14:03:07.123",)"
                         R"("startedAt":"2024-06-10T14:03:07.123456","completedAt":null,"retryOnFailure":true,)"
                         R"("retryCount":0,"maxRetries":3,"overwriteExisting":false,"isResume":false,)"
                         R"("originalTransferId":null})"));
}

TEST(TransferModel, RoundTripIsEqualAndTextStable)
{
    TransferModel m = sample();
    m.status = TransferStatus::failed;
    m.errorMessage = QStringLiteral("Connection lost (CONNECTION_FAILED)");
    // The current time in place of a fixed one, so the round trip has to hold for whatever
    // fraction the clock gives.
    m.completedAt = IsoDateTime::now();
    m.originalTransferId = m.id;
    m.priority = TransferPriority::high;
    const QByteArray text = m.toJson();
    // Reading goes through a QJsonObject, which loses the order of the keys; the equal text below
    // shows that toJson puts it back.
    const TransferModel back = TransferModel::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_EQ(back, m);
    EXPECT_EQ(back.toJson(), text);
    // Equal records must hash alike, or a set or hash keyed by them would miss entries.
    EXPECT_EQ(qHash(back), qHash(m));
}

TEST(TransferModel, MissingOptionalKeysTakeTheDefaults)
{
    // Two values are present but odd: a total with a fraction, which is cut to 1048576 and not
    // rounded up, and a null status, which counts as missing and gives pending.
    const TransferModel m = TransferModel::fromJson(parse(
        R"({"id":"1","serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1048576.9,"status":null})"));
    EXPECT_EQ(m.totalBytes, 1048576);
    EXPECT_EQ(m.status, TransferStatus::pending);
    EXPECT_EQ(m.priority, TransferPriority::normal);
    EXPECT_EQ(m.transferredBytes, 0);
    EXPECT_TRUE(m.retryOnFailure);
    EXPECT_EQ(m.maxRetries, 3);
    EXPECT_FALSE(m.queuedAt.has_value());
}

TEST(TransferModel, UnreadableObjects)
{
    // Each text breaks one thing: no id, an unknown direction, a total given as text, an unknown
    // status, an unknown priority, a time that cannot be parsed. The last three keys may be left
    // out, but a bad value in them is refused and not replaced by the default.
    const char *cases[] = {
        R"({"serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1})",
        R"({"id":"1","serverId":"s","direction":"sideways","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1})",
        R"({"id":"1","serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":"1"})",
        R"({"id":"1","serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1,"status":"running"})",
        R"({"id":"1","serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1,"priority":"urgent"})",
        R"({"id":"1","serverId":"s","direction":"upload","localPath":"/l","remotePath":"/r","fileName":"f","totalBytes":1,"queuedAt":"yesterday"})",
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TransferModel::fromJson(parse(text)), TransferFormatError);
    }
}

TEST(TransferModel, ProgressAndDisplays)
{
    // Rounded to the nearest whole number: 2 of 3 is 67 and 1 of 200, exactly 0.5, goes up to 1.
    // An unknown total gives 0 instead of a division by zero, and 150 of 100 is not capped. The
    // rows model cuts instead, so it shows 66 for 2 of 3.
    struct Case
    {
        qint64 done, total;
        int percent;
    } cases[] = {{1, 3, 33}, {2, 3, 67}, {0, 0, 0}, {5, 0, 0}, {150, 100, 150}, {1, 200, 1}};
    for (const Case &c : cases) {
        TransferModel m = sample();
        m.transferredBytes = c.done;
        m.totalBytes = c.total;
        EXPECT_EQ(m.progressPercent(), c.percent) << c.done << "/" << c.total;
    }
    TransferModel m = sample();
    // A speed of 0 shows as a dash.
    EXPECT_EQ(m.speedDisplay(), QStringLiteral("-"));
    // 1536 * 1024 is 1.5 times 1024 * 1024, so the display counts in steps of 1024.
    m.speedBytesPerSecond = 1536 * 1024;
    EXPECT_EQ(m.speedDisplay(), QStringLiteral("1.5 MB/s"));
}

TEST(TransferModel, ClearingAnOptionalField)
{
    TransferModel failed = sample();
    failed.errorMessage = QStringLiteral("boom");
    // A copy keeps the message through changes to other fields; it goes away when nullopt is
    // assigned.
    TransferModel kept = failed;
    kept.retryCount = 1;
    EXPECT_EQ(kept.errorMessage, QStringLiteral("boom"));
    TransferModel cleared = failed;
    cleared.errorMessage = std::nullopt;
    EXPECT_FALSE(cleared.errorMessage.has_value());
}

TEST(TransferModel, FreshDownloadAndUniqueIds)
{
    const TransferModel d = TransferModel::download(QStringLiteral("a"), QStringLiteral("/l/a"), QStringLiteral("/r/a"),
                                                    QStringLiteral("s"), 10);
    EXPECT_EQ(d.status, TransferStatus::pending);
    EXPECT_TRUE(d.queuedAt.has_value());
    EXPECT_TRUE(d.toJson().contains(R"("completedAt":null)"));
    bool ok = false;
    // The id has to read as a whole decimal number that fits 64 bits.
    d.id.toLongLong(&ok);
    EXPECT_TRUE(ok) << qPrintable(d.id);

    // Many in one millisecond: all different, the plain millisecond text first.
    QSet<QString> ids;
    for (int i = 0; i < 2000; ++i) ids.insert(TransferModel::newId());
    // A set drops duplicates, so one repeated id would leave fewer than 2000.
    EXPECT_EQ(ids.size(), 2000);
}

TEST(TransferModel, TextForm)
{
    const QString text = sample().toString();
    // Checks the two ends, so fields in the middle can change their form without breaking this
    // test.
    EXPECT_TRUE(text.startsWith(QStringLiteral("TransferModel(id: 1718000000123, serverId: s1, direction: download")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("isResume: false, originalTransferId: null)")));
}

} // namespace
