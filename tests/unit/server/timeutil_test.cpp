/*
 * Pins down how time texts and durations are read and written. All values are microseconds, and
 * times count from the Unix epoch. Parsers return an empty optional for text they refuse, so a
 * caller has to check before using the value.
 */
#include "timeutil.h"

#include <gtest/gtest.h>

using namespace accountd;

namespace {
constexpr Micros kBase = 1704067200LL * kMicrosPerSecond; // 2024-01-01T00:00:00Z
}

TEST(Iso8601, ParsesTheFormsClientsSend)
{
    // Offsets are subtracted to get UTC: 10:00 at +10:00 is midnight, and 22:00 the day before at
    // -02 is midnight too. The leap day row is 31 + 28 = 59 days after the base.
    struct Case
    {
        const char *text;
        Micros expected;
    } cases[] = {
        {"2024-01-01T00:00:00Z", kBase},
        {"2024-01-01T00:00:00.000Z", kBase},
        {"2024-01-01T00:00:00.123Z", kBase + 123000},
        {"2024-01-01T00:00:00.123456Z", kBase + 123456},
        {"2024-01-01T00:00:00.1234569Z", kBase + 123456}, // beyond microseconds: cut
        {"2024-01-01T10:00:00+10:00", kBase},
        {"2024-01-01T02:00:00+0200", kBase},
        {"2023-12-31T22:00:00-02", kBase},
        {"2024-01-01T02:00:00 02:00", kBase}, // '+' decoded to a space in a query
        {"2024-01-01T00:00:00", kBase},       // no zone: UTC
        {"2024-01-01", kBase},
        {"2024-02-29T12:00:00Z", kBase + (59LL * 86400 + 12 * 3600) * kMicrosPerSecond},
    };
    for (const auto &c : cases) {
        const auto parsed = parseIso8601(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST(Iso8601, RejectsMalformedTexts)
{
    // 2023 is no leap year, so its 29 February is refused rather than moved to March.
    for (const char *text : {"", "yesterday", "2024-13-01T00:00:00Z", "2023-02-29", "2024-01-01T25:00:00Z",
                             "2024-01-01T00:00:00.Z", "2024-01-01T00:00:00Zjunk", "2024-1-1", "2024-01-01T00"}) {
        EXPECT_FALSE(parseIso8601(text).has_value()) << text;
    }
}

TEST(Iso8601, FormatsUtcWithMillisecondsAndRoundTrips)
{
    EXPECT_EQ(formatIso8601(kBase + 123456), "2024-01-01T00:00:00.123Z");
    EXPECT_EQ(formatIso8601(0), "1970-01-01T00:00:00.000Z");
    // 400 days, 1:02:03 and 45 ms after the base. The value has whole milliseconds, so the text
    // loses nothing.
    const Micros t = kBase + 400LL * 86400 * kMicrosPerSecond + 3723 * kMicrosPerSecond + 45000;
    EXPECT_EQ(parseIso8601(formatIso8601(t)), floorToMillis(t));
}

TEST(Duration, ParsesUnits)
{
    // A number without a unit counts as seconds. Signs and fractions are refused.
    EXPECT_EQ(parseDuration("900"), 900 * kMicrosPerSecond);
    EXPECT_EQ(parseDuration("250ms"), 250000);
    EXPECT_EQ(parseDuration("15m"), 900 * kMicrosPerSecond);
    EXPECT_EQ(parseDuration("2h"), 7200 * kMicrosPerSecond);
    EXPECT_EQ(parseDuration("30d"), 30LL * 86400 * kMicrosPerSecond);
    for (const char *bad : {"", "m", "-5", "5x", "1.5h"}) EXPECT_FALSE(parseDuration(bad).has_value()) << bad;
}
