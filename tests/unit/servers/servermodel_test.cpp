// ServerModel: JSON form, reading rules and ISO-8601 date-times.
#include "core/servers/servermodel.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives a null document and so an empty object, without an error here. A
// typo in a literal therefore shows up later as a profile with missing fields.
QJsonObject object(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

// Seven keys and no optional one. Tests change one key at a time from this base, so a rejection
// has a single cause; the text must stay valid or the rejection tests would pass for the wrong
// reason.
const char *minimal = R"({"id":"1","name":"Web","protocol":"sftp","host":"example.org","port":22,
                          "username":"deploy","authMethod":"password"})";

} // namespace

TEST(ServerModel, WritesAllTwentyKeysInFieldOrderWithNulls)
{
    ServerModel s = ServerModel::fromJson(object(minimal));
    // Compared byte by byte, which fixes the key order, the explicit nulls and the lack of spaces.
    // A QJsonObject keeps its keys sorted by name, so dumping one would put "authMethod" first and
    // fail here.
    const QByteArray json = s.toJson();
    EXPECT_EQ(json, QByteArray(R"({"id":"1","name":"Web","protocol":"sftp","host":"example.org","port":22,)"
                               R"("username":"deploy","authMethod":"password","privateKeyPath":null,)"
                               R"("privateKeyPassphrase":null,"lastPath":null,"lastConnected":null,)"
                               R"("isFavorite":false,"color":null,"notes":null,"connectionTimeout":30,)"
                               R"("autoReconnect":true,"localSyncFolder":null,"remoteSyncFolder":null,)"
                               R"("createdAt":null,"updatedAt":null})"));
}

TEST(ServerModel, ReadsDefaultsAndTruncatesNumbers)
{
    QJsonObject o = object(minimal);
    o.insert("port", 22.0);
    ServerModel s = ServerModel::fromJson(o);
    EXPECT_EQ(s.port, 22);
    EXPECT_FALSE(s.isFavorite);
    EXPECT_EQ(s.connectionTimeout, 30);
    EXPECT_TRUE(s.autoReconnect);
    EXPECT_FALSE(s.lastConnected.has_value());

    // The fraction is cut off: 2222.9 reads as 2222, where rounding would give 2223.
    o.insert("port", 2222.9);
    EXPECT_EQ(ServerModel::fromJson(o).port, 2222);
}

TEST(ServerModel, EveryFieldSurvivesARoundTrip)
{
    ServerModel s =
        ServerModel::create("Prod", "10.0.0.5", 2222, "root", Protocol::ftps, AuthMethod::keyboardInteractive);
    s.privateKeyPath = "/home/me/.ssh/id_ed25519";
    s.lastPath = "/var/www";
    // Taken with its microseconds, so a text form cut to milliseconds would break the equality at
    // the end in almost every run.
    s.lastConnected = IsoDateTime::now();
    s.isFavorite = true;
    s.color = "#ff0000";
    // The line break and the quotes have to be escaped on writing and restored on reading.
    s.notes = "line one\nline \"two\"";
    s.connectionTimeout = 45;
    s.autoReconnect = false;
    s.localSyncFolder = "/tmp/a";
    s.remoteSyncFolder = "/srv/b";
    s.useAgent = true;
    s.proxyJump = "ops@bastion.example.org:2200";
    const ServerModel back = ServerModel::fromJson(QJsonDocument::fromJson(s.toJson()).object());
    EXPECT_EQ(back, s);
}

TEST(ServerModel, CreateUsesMillisecondIdAndOneInstantForBothTimes)
{
    // The id is the creation time in milliseconds since the epoch, so the two clock readings
    // around create() must enclose it. Equal values are allowed because all three calls can fall
    // in the same millisecond.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const ServerModel s = ServerModel::create("a", "h", 21, "u", Protocol::ftp, AuthMethod::password);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    bool ok = false;
    const qint64 id = s.id.toLongLong(&ok);
    ASSERT_TRUE(ok);
    EXPECT_GE(id, before);
    EXPECT_LE(id, after);
    // Both optionals must hold a value before the next lines dereference them.
    ASSERT_TRUE(s.createdAt && s.updatedAt);
    EXPECT_EQ(*s.createdAt, *s.updatedAt);
    // create() stamps local time, which the JSON form writes without a trailing Z.
    EXPECT_FALSE(s.createdAt->isUtc());
    EXPECT_EQ(s.connectionString(), "ftp://u@h:21");
}

TEST(ServerModel, RejectsInvalidProfiles)
{
    struct Case
    {
        const char *what;
        const char *key;
        QJsonValue value;
    };
    // Undefined marks a key to take out of the object. It differs from Null, which stays in the
    // object as a value and has its own case below.
    const QJsonValue absent(QJsonValue::Undefined);
    // Each row breaks one rule. The port 65558 is chosen because 65558 - 65536 = 22: a reader that
    // narrowed to 16 bits before testing the range would accept it as port 22.
    const Case cases[] = {
        {"missing id", "id", absent},
        {"numeric id", "id", 5},
        {"missing host", "host", absent},
        {"port as text", "port", "22"},
        {"missing port", "port", absent},
        {"port above 65535", "port", 65558},
        {"negative port", "port", -1},
        {"unknown auth method", "authMethod", "certificate"},
        {"missing auth method", "authMethod", absent},
        {"unknown protocol", "protocol", "scp"},
        {"protocol null", "protocol", QJsonValue::Null},
        {"favorite as text", "isFavorite", "yes"},
        {"key path as number", "privateKeyPath", 3},
        {"unreadable date", "createdAt", "yesterday"},
    };
    for (const Case &c : cases) {
        QJsonObject o = object(minimal);
        if (c.value.isUndefined())
            o.remove(c.key);
        else
            o.insert(c.key, c.value);
        // The row's label is printed on failure, since all cases share this line.
        EXPECT_THROW(ServerModel::fromJson(o), ServerFormatError) << c.what;
    }
}

TEST(ServerModel, ListIsReadWholeOrNotAtAll)
{
    const QByteArray good = QByteArray("[") + minimal + "]";
    EXPECT_EQ(ServerModel::listFromJson(good).size(), 1);
    // Three different failures: text that is no JSON, an object where an array is expected, and an
    // array whose element is not an object.
    const char *bad[] = {
        "not json",
        R"({"id":"1"})",
        "[1]",
    };
    for (const char *text : bad) EXPECT_THROW(ServerModel::listFromJson(text), ServerFormatError) << text;
    QJsonObject certificate = object(minimal);
    certificate.insert("authMethod", "certificate");
    // The readable profile comes first, so a reader that returned what it had collected up to the
    // error would be caught. One bad entry must fail the whole list.
    const QByteArray mixed =
        QByteArray("[") + minimal + "," + QJsonDocument(certificate).toJson(QJsonDocument::Compact) + "]";
    EXPECT_THROW(ServerModel::listFromJson(mixed), ServerFormatError);
}

TEST(IsoDateTime, LocalTimesAreWrittenWithoutZoneAndWithMicroseconds)
{
    const auto t = IsoDateTime::parse("2025-03-01T14:05:09.123456");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->isUtc());
    EXPECT_EQ(t->toIsoString(), "2025-03-01T14:05:09.123456");
    const QDateTime local = t->toDateTime();
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    // QTime resolves milliseconds, so .123456 becomes 123 here; the last three digits exist just
    // in IsoDateTime.
    EXPECT_EQ(local.time(), QTime(14, 5, 9, 123));
}

TEST(IsoDateTime, ParsesTheCommonFormsAndKeepsUtc)
{
    struct Case
    {
        const char *in;
        const char *out; // nullptr: rejected
    };
    // A given offset is converted to UTC and written as Z: 14:05:09.5+02:00 becomes 12:05:09.5,
    // and 14:05:09-0130 becomes 15:35:09. The fraction is padded or cut to six digits, so .1234567
    // gives .123456. A bare date means midnight without a zone. Impossible dates such as 30
    // February are refused, not moved to March.
    const Case cases[] = {
        {"2025-03-01T14:05:09.123456Z", "2025-03-01T14:05:09.123456Z"},
        {"2025-03-01T14:05:09Z", "2025-03-01T14:05:09.000000Z"},
        {"2025-03-01T14:05:09.5+02:00", "2025-03-01T12:05:09.500000Z"},
        {"2025-03-01T14:05:09-0130", "2025-03-01T15:35:09.000000Z"},
        {"2025-03-01 14:05:09.1234567Z", "2025-03-01T14:05:09.123456Z"},
        {"2025-03-01T00:00:00.000001Z", "2025-03-01T00:00:00.000001Z"},
        {"2025-03-01", "2025-03-01T00:00:00.000000"},
        {"2025-02-30T10:00:00", nullptr},
        {"2025-03-01T25:00:00", nullptr},
        {"yesterday", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const auto t = IsoDateTime::parse(c.in);
        if (!c.out) {
            EXPECT_FALSE(t) << c.in;
            continue;
        }
        ASSERT_TRUE(t) << c.in;
        EXPECT_EQ(t->toIsoString(), c.out) << c.in;
    }
}

TEST(IsoDateTime, NowRoundTripsToTheMicrosecond)
{
    const IsoDateTime now = IsoDateTime::now();
    const auto back = IsoDateTime::parse(now.toIsoString());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, now);
}

TEST(IsoDateTime, TimesBeforeTheEpochKeepTheirFraction)
{
    // One microsecond before the epoch needs division that rounds down: second -1 plus 999999
    // microseconds. Division toward zero would give second 0 with a remainder of -1.
    const IsoDateTime t = IsoDateTime::fromMicroseconds(-1, true);
    EXPECT_EQ(t.toIsoString(), "1969-12-31T23:59:59.999999Z");
    EXPECT_EQ(*IsoDateTime::parse(t.toIsoString()), t);
}

TEST(ServerModel, TheAgentAndTheBastionAreWrittenOnlyWhenUsed)
{
    ServerModel s = ServerModel::fromJson(object(minimal));
    const QByteArray plain = s.toJson();
    EXPECT_FALSE(plain.contains("useAgent"));
    EXPECT_FALSE(plain.contains("proxyJump"));

    s.useAgent = true;
    // The address itself contains colons, so the brackets must survive for the port 2200 to stay
    // separable.
    s.proxyJump = "ops@[2001:db8::7]:2200";
    const QByteArray used = s.toJson();
    // Without its closing brace the plain form must be a prefix of the longer one: the two extra
    // keys come after the twenty others and change none of them.
    EXPECT_TRUE(used.startsWith(plain.chopped(1)));
    EXPECT_TRUE(used.endsWith(R"(,"useAgent":true,"proxyJump":"ops@[2001:db8::7]:2200"})")) << used.toStdString();
    EXPECT_EQ(ServerModel::fromJson(QJsonDocument::fromJson(used).object()), s);

    // What another writer may have left: false, null or an empty jump host read as unused.
    QJsonObject o = object(minimal);
    o.insert("useAgent", false);
    o.insert("proxyJump", "");
    const ServerModel unused = ServerModel::fromJson(o);
    EXPECT_FALSE(unused.useAgent);
    EXPECT_FALSE(unused.proxyJump);
    // Unused values leave no trace, so reading and writing such a profile gives the same bytes as
    // one that lacked the keys.
    EXPECT_EQ(unused.toJson(), plain);
    o.insert("useAgent", "yes");
    EXPECT_THROW(ServerModel::fromJson(o), ServerFormatError);
}
