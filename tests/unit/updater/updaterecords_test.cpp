// The updater's records and rules: version order and the offer rule, the
// feed's keys, the local file name, the addresses it may use, percentages.
#include "features/updater/updatefailure.h"
#include "features/updater/updateinfo.h"
#include "l10n/applocalizations.h"

#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives a null document and so an empty object, which means a typo in a
// test's feed looks the same as a feed with every key missing.
QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }

} // namespace

// The parts compare as numbers, so 1.2.10 is above 1.2.9 although it sorts below it as text. A
// leading "v", a suffix such as "-beta" and a fourth number change nothing, and a missing or empty
// part counts as zero: "1..2" equals "1.0.2" and "" equals "0.0.0".
TEST(UpdateRecords, VersionsCompareByTheirFirstThreeNumbers)
{
    struct Case
    {
        const char *a;
        const char *b;
        // Compared exactly, so the function has to return -1, 0 or 1 and not just a value of the
        // right sign.
        int expected;
    } cases[] = {
        {"1.2.10", "1.2.9", 1}, {"1.2.9", "1.2.10", -1}, {"1.2.10", "1.2.10", 0}, {"v1.3.0-beta", "1.3.0", 0},
        {"1.3", "1.3.0", 0},    {"2", "1.99.99", 1},     {"1.2.3.9", "1.2.3", 0}, {"", "0.0.0", 0},
        {"1..2", "1.0.2", 0},   {"10.0.0", "9.9.9", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.expected) << c.a << " " << c.b;
}

// Equal versions are offered, so only a lower one is refused. "v1.3.0-beta" on "1.3.0" is such a
// tie, because the suffix does not count in the comparison.
TEST(UpdateRecords, AnUpdateIsOfferedUnlessItIsOlderThanTheRunningVersion)
{
    struct Case
    {
        const char *offered;
        const char *running;
        bool expected;
    } cases[] = {
        {"1.2.9", "1.2.10", false},
        {"1.2.10", "1.2.10", true}, // a newer build of the same version
        {"v1.3.0-beta", "1.2.10", true},
        {"v1.3.0-beta", "1.3.0", true},
        {"1.3.0", "1.3.1", false},
    };
    for (const auto &c : cases) {
        // A fresh record for each case, with just the two versions set, so no other field can sway
        // the answer.
        UpdateInfo info;
        info.version = QString::fromUtf8(c.offered);
        info.currentVersion = QString::fromUtf8(c.running);
        EXPECT_EQ(isOffered(info), c.expected) << c.offered << " on " << c.running;
    }
    // An empty running version becomes one that still compares as a number, and blanks around a
    // real one are trimmed.
    EXPECT_EQ(runningVersionOr000(QString()), u"0.0.0");
    EXPECT_EQ(runningVersionOr000(QStringLiteral(" 1.4.0 ")), u"1.4.0");
}

TEST(UpdateRecords, TheFeedsKeysBecomeTheRecordAndMissingRequiredKeysFail)
{
    // The running version comes from the second argument, not from the feed.
    const UpdateInfo full = UpdateInfo::fromFeed(json(R"({"update_available": true, "version": "2.0.0",
        "download_url": "https://example.com/Varnex-2.0.0.AppImage", "release_date": "2024-06-01T12:00:00Z",
        "release_notes": "Faster", "release_notes_html": "<b>Faster</b>", "mandatory": true, "file_size": 1234.9,
        "sha256": "AB", "min_os_version": "12"})"),
                                                 QStringLiteral("1.0.0"));
    EXPECT_EQ(full.version, u"2.0.0");
    EXPECT_EQ(full.currentVersion, u"1.0.0");
    // QDateTime compares moments in time, so the "Z" must be read as UTC; taking it as local time
    // would fail on a machine in another zone.
    EXPECT_EQ(full.releaseDate, QDateTime(QDate(2024, 6, 1), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(full.releaseNotes, QStringLiteral("Faster"));
    EXPECT_EQ(full.releaseNotesHtml, QStringLiteral("<b>Faster</b>"));
    EXPECT_TRUE(full.isMandatory);
    EXPECT_EQ(full.fileSizeBytes, 1234); // truncated
    EXPECT_EQ(full.sha256Checksum, QStringLiteral("AB"));
    EXPECT_EQ(full.minimumOsVersion, QStringLiteral("12"));

    // Only the three required keys are given, and a date without a time is enough. The text fields
    // must then hold no value at all, which differs from holding an empty string.
    const UpdateInfo bare = UpdateInfo::fromFeed(
        json(R"({"version": "2.0.0", "download_url": "https://e.com/x", "release_date": "2024-06-01"})"),
        QStringLiteral("1.0.0"));
    EXPECT_FALSE(bare.isMandatory);
    EXPECT_FALSE(bare.fileSizeBytes);
    EXPECT_FALSE(bare.sha256Checksum);
    EXPECT_FALSE(bare.releaseNotes);

    // The failure text checked below is in English, so the locale is fixed first. The instance is
    // shared and the choice is not undone here, so it outlasts this test.
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    // In order: no version, a version that is a number, no address, no date, and a date that
    // cannot be read. The number 2 is refused, not turned into "2".
    const char *broken[] = {
        R"({"download_url": "https://e.com/x", "release_date": "2024-06-01"})",
        R"({"version": 2, "download_url": "https://e.com/x", "release_date": "2024-06-01"})",
        R"({"version": "2.0.0", "release_date": "2024-06-01"})",
        R"({"version": "2.0.0", "download_url": "https://e.com/x"})",
        R"({"version": "2.0.0", "download_url": "https://e.com/x", "release_date": "June 1st"})",
    };
    for (const char *feed : broken) {
        // A record returned without a throw is reported as a failure, yet the loop goes on, so one
        // run shows every feed that was wrongly accepted.
        try {
            UpdateInfo::fromFeed(json(feed), QStringLiteral("1.0.0"));
            ADD_FAILURE() << "accepted " << feed;
        } catch (const UpdateFailure &e) {
            EXPECT_EQ(e.text(), u"The update server sent an answer that could not be read.");
        }
    }
}

// The query and a closing slash are dropped, and the name is judged after percent-decoding:
// "%2E%2E" is "..", and "..%2F..%2Fbashrc" would climb out of the folder. A name that is empty, is
// "..", or holds a slash, backslash or line break gives way to the fixed fallback name.
TEST(UpdateRecords, TheDownloadKeepsTheUrlsLastSegmentInsideTheUpdatesFolder)
{
    struct Case
    {
        const char *url;
        const char *expected;
    } cases[] = {
        {"https://example.com/releases/Varnex-2.0.0.AppImage", "Varnex-2.0.0.AppImage"},
        {"https://example.com/releases/varnex_2.0.0_amd64.deb/", "varnex_2.0.0_amd64.deb"},
        {"https://example.com/a/Varnex%20Setup.exe?token=1", "Varnex Setup.exe"},
        {"https://example.com", "Varnex-Setup.exe"},
        {"https://example.com/", "Varnex-Setup.exe"},
        {"https://example.com/a/..", "Varnex-Setup.exe"},
        {"https://example.com/a/%2E%2E", "Varnex-Setup.exe"},
        {"https://example.com/a/..%2F..%2Fbashrc", "Varnex-Setup.exe"},
        {"https://example.com/a/x%5Cy", "Varnex-Setup.exe"},
        {"https://example.com/a/x%0Ay", "Varnex-Setup.exe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(updateFileName(QUrl(QString::fromUtf8(c.url))), QString::fromUtf8(c.expected)) << c.url;
}

// Plain http passes only when the whole host is a loopback name, whatever the port.
// "127.0.0.1.example.com" merely starts like one and is refused, as is an https address with no
// host.
TEST(UpdateRecords, OnlyHttpsOrLoopbackAddressesAreUsed)
{
    struct Case
    {
        const char *url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.com/api", true}, {"http://updates.example.com/api", false},
        {"http://127.0.0.1:8787/api", true},       {"http://localhost:1/x", true},
        {"http://[::1]:9/x", true},                {"http://127.0.0.1.example.com/x", false},
        {"ftp://example.com/x", false},            {"file:///tmp/x", false},
        {"https:///nohost", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isAllowedUpdateAddress(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

// A total of zero gives 0 without dividing, even when bytes have arrived. The percentage is cut,
// not rounded: 999 of 1000 is 99.9 and shows "99%", so it does not look finished early.
TEST(UpdateRecords, ProgressPercentagesAndStateCopies)
{
    struct Case
    {
        qint64 received;
        qint64 total;
        const char *percent;
        double fraction;
    } cases[] = {
        {0, 0, "0%", 0}, {50, 0, "0%", 0}, {1, 3, "33%", 1.0 / 3}, {999, 1000, "99%", 0.999}, {10, 10, "100%", 1},
    };
    for (const auto &c : cases) {
        const UpdateProgress p{c.received, c.total};
        EXPECT_EQ(p.percentText(), QString::fromUtf8(c.percent));
        EXPECT_DOUBLE_EQ(p.fraction(), c.fraction);
    }
    UpdateState failed;
    failed.error = QStringLiteral("boom");
    failed.progress = UpdateProgress{1, 2};
    // The copy takes the new status and keeps the progress, while the old error must not follow it
    // into the next state.
    const UpdateState next = failed.with(UpdateStatus::checking);
    EXPECT_EQ(next.status, UpdateStatus::checking);
    EXPECT_FALSE(next.error); // cleared unless the copy sets it
    EXPECT_EQ(next.progress, failed.progress);
    EXPECT_EQ(failed.with(UpdateStatus::error, QStringLiteral("x")).error, QStringLiteral("x"));
}
