/*
 * Checks the text made from byte counts: scaled sizes, speeds and exact counts, each in the form
 * its language uses. The current language is state shared by the whole process, so a test sets it
 * before formatting and the fixture puts English back. The last test follows the same state
 * through the QML singleton, which signals when it changes.
 */
#include "base/utils/byteformat.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Restores English after each test so the order of tests does not matter.
class ByteFormatTest : public ::testing::Test
{
protected:
    void TearDown() override { ByteFormat::setCurrentLanguage(QStringLiteral("en")); }
};

// Kept as doubles so that fractions such as 2.5 * MiB work and large products do not overflow an
// int.
constexpr double KiB = 1024.0;
constexpr double MiB = KiB * 1024;
constexpr double GiB = MiB * 1024;
constexpr double TiB = GiB * 1024;

// One call of ByteFormat::size() and the text it should give under that language.
struct SizeCase
{
    const char *language;
    double bytes;
    int decimals;
    const char *expected;
};

// Units step by 1024: 1023 stays "1023 B", while 1536 / 1024 gives "1.5 KB". Plain bytes ignore
// the decimals asked for. Halves round up: 1.5 with no decimals is "2 KB", and 10.25 with one is
// "10.3 MB".
TEST_F(ByteFormatTest, SizePicksUnitDecimalsAndSeparatorByLanguage)
{
    const SizeCase cases[] = {
        {"en", 0, 1, "0 B"},
        {"en", 1023, 1, "1023 B"},
        {"en", 1024, 1, "1.0 KB"},
        {"en", 1536, 1, "1.5 KB"},
        {"en", 1536, 2, "1.50 KB"},
        {"en", 1536, 0, "2 KB"},
        {"en", 10 * MiB + 0.25 * MiB, 1, "10.3 MB"},
        {"en", 3 * GiB, 1, "3.0 GB"},
        {"en", 1023 * TiB, 1, "1023.0 TB"},
        {"en", 5 * TiB * 1024, 1, "5120.0 TB"}, // TB is the largest unit; no grouping
        {"fr", 1536, 1, "1,5 Ko"},
        {"fr", 900, 1, "900 o"},
        {"fr", 2.5 * MiB, 1, "2,5 Mo"},
        {"fr", 7 * GiB, 1, "7,0 Go"},
        {"fr", 5 * TiB * 1024, 1, "5120,0 To"},
        {"es", 1536, 1, "1,5 KB"},
        {"it", 1536, 1, "1,5 KB"},
        {"nl", 1536, 1, "1,5 KB"},
        {"pt", 1536, 1, "1,5 KB"},
        {"ja", 1536, 1, "1.5 KB"},
        {"zh", 1536, 1, "1.5 KB"},
        {"de", 1536, 1, "1,5 KB"}, // an unsupported language still uses its own separator
    };
    for (const SizeCase &c : cases) {
        ByteFormat::setCurrentLanguage(QString::fromLatin1(c.language));
        // Compared as std::string, so that a failure prints readable text.
        EXPECT_EQ(ByteFormat::size(c.bytes, c.decimals).toStdString(), c.expected)
            << c.language << " " << c.bytes << " decimals " << c.decimals;
    }
}

// No decimals are passed, and 1.5 MiB comes out with one. The first two checks rely on English
// being current when the test starts.
TEST_F(ByteFormatTest, SpeedIsSizePerSecond)
{
    EXPECT_EQ(ByteFormat::speed(0), QStringLiteral("0 B/s"));
    EXPECT_EQ(ByteFormat::speed(1.5 * MiB), QStringLiteral("1.5 MB/s"));
    ByteFormat::setCurrentLanguage(QStringLiteral("fr"));
    EXPECT_EQ(ByteFormat::speed(1.5 * MiB), QStringLiteral("1,5 Mo/s"));
}

// Exact counts are not scaled. Both the group separator and the word for bytes follow the
// language, so Italian has "byte" where Spanish has "bytes".
TEST_F(ByteFormatTest, ExactBytesGroupsDigitsAndNamesBytesPerLanguage)
{
    struct Case
    {
        const char *language;
        QString expected;
    };
    // French groups with a narrow no-break space (CLDR).
    const Case cases[] = {
        {"en", QStringLiteral("1,234,567 bytes")},
        {"es", QStringLiteral("1.234.567 bytes")},
        {"fr", QStringLiteral("1\u202F234\u202F567 octets")},
        {"it", QStringLiteral("1.234.567 byte")},
        {"ja", QStringLiteral("1,234,567 バイト")},
        {"nl", QStringLiteral("1.234.567 bytes")},
        {"pt", QStringLiteral("1.234.567 bytes")},
        {"zh", QStringLiteral("1,234,567 字节")},
    };
    for (const Case &c : cases) {
        ByteFormat::setCurrentLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(ByteFormat::exactBytes(1234567), c.expected) << c.language;
    }
    // The loop ends with Chinese as the current language, so English has to be set again.
    ByteFormat::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(ByteFormat::exactBytes(0), QStringLiteral("0 bytes"));
    EXPECT_EQ(ByteFormat::exactBytes(999), QStringLiteral("999 bytes"));
    // The LL suffix makes the whole product 64-bit; as plain ints it would overflow. The value, 5
    // * 1024^5, checks that grouping goes on through six groups.
    EXPECT_EQ(ByteFormat::exactBytes(5LL * 1024 * 1024 * 1024 * 1024 * 1024),
              QStringLiteral("5,629,499,534,213,120 bytes"));
}

// Region and script are cut off after either an underscore or a hyphen. An upper-case code works
// too: "FR" gives the French comma and unit.
TEST_F(ByteFormatTest, LanguageKeepsOnlyTheLanguageCode)
{
    ByteFormat::setCurrentLanguage(QStringLiteral("pt_BR"));
    EXPECT_EQ(ByteFormat::currentLanguage(), QStringLiteral("pt"));
    ByteFormat::setCurrentLanguage(QStringLiteral("zh-Hant-TW"));
    EXPECT_EQ(ByteFormat::currentLanguage(), QStringLiteral("zh"));
    ByteFormat::setCurrentLanguage(QStringLiteral("FR"));
    EXPECT_EQ(ByteFormat::size(1536), QStringLiteral("1,5 Ko"));
}

TEST_F(ByteFormatTest, QmlSingletonAnnouncesLanguageChanges)
{
    ByteFormatQml *qml = ByteFormatQml::instance();
    // The spy has to exist before the first change. The count of 1 also needs a language other
    // than Italian at the start, which the fixture's reset provides.
    QSignalSpy spy(qml, &ByteFormatQml::languageChanged);
    ByteFormat::setCurrentLanguage(QStringLiteral("it"));
    ByteFormat::setCurrentLanguage(QStringLiteral("it_IT")); // same language: no second signal
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(qml->language(), QStringLiteral("it"));
    EXPECT_EQ(qml->exactBytes(2048), QStringLiteral("2.048 byte"));
}

} // namespace
