// The properties dialog's row texts and the permission bits as check boxes,
// mode, octal text and rwx text.
#include "l10n/l10n.h"
#include "shared/properties/filepropertiestexts.h"

#include <gtest/gtest.h>

using namespace fileprops;

TEST(FilePropertiesTexts, PermissionBitsModeOctalAndUnixText)
{
    struct Case
    {
        int mode;
        QString octal;
        QString unix;
    };
    // The value 420 is 0644 written in decimal, and both rows expect the same texts. Small modes
    // such as 01 check that the octal text is padded to three digits.
    const QList<Case> cases = {
        {0, "000", "---------"},      {420, "644", "rw-r--r--"}, {0644, "644", "rw-r--r--"},
        {0744, "744", "rwxr--r--"},   {0755, "755", "rwxr-xr-x"}, {0777, "777", "rwxrwxrwx"},
        {01, "001", "--------x"},     {0400, "400", "r--------"}, {0640, "640", "rw-r-----"},
        {0007, "007", "------rwx"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(octalText(c.mode), c.octal) << c.mode;
        EXPECT_EQ(unixText(c.mode), c.unix) << c.mode;
        // The check boxes in reading order are exactly the rwx letters that are set.
        int rebuilt = 0;
        // Rebuilds the mode from the letters to tie index order to text order. For "rw-r-----" the
        // indices 0, 1 and 3 give 256 + 128 + 32 = 416, which is 0640.
        for (int i = 0; i < 9; ++i)
            if (c.unix.at(i) != QLatin1Char('-')) rebuilt |= bitOf(i);
        EXPECT_EQ(rebuilt, c.mode) << c.mode;
    }
}

TEST(FilePropertiesTexts, EachCheckBoxIsOneBitAndTogglingFlipsOnlyIt)
{
    // Index 0 is owner read and index 8 is others execute; each step to the right halves the
    // value.
    const QList<int> bits = {256, 128, 64, 32, 16, 8, 4, 2, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(bitOf(i), bits[i]) << i;
    // An index outside 0 to 8 yields no bit instead of a shifted or negative value.
    EXPECT_EQ(bitOf(-1), 0);
    EXPECT_EQ(bitOf(9), 0);

    struct Case
    {
        int mode;
        int index;
        int expected;
    };
    // The first two rows undo each other: index 2 is worth 0100, so 0644 becomes 0744 and then
    // 0644 again. In the last row index 6 is worth 4, so 0777 becomes 0773 and the other two
    // groups keep their bits.
    const QList<Case> cases = {
        {0644, 2, 0744}, // owner execute on rw-r--r--
        {0744, 2, 0644},
        {0644, 4, 0664}, // group write
        {0644, 8, 0645}, // others execute
        {0000, 0, 0400},
        {0777, 6, 0773}, // others read off
    };
    for (const Case &c : cases) EXPECT_EQ(toggled(c.mode, c.index), c.expected) << c.mode << " " << c.index;
}

TEST(FilePropertiesTexts, TypeText)
{
    struct Case
    {
        PropertiesEntry::Kind kind;
        // A missing extension and an empty one must give the same text, plain "File", without a
        // leading space.
        std::optional<QString> extension;
        QString expected;
    };
    // The kind is decisive, and only a file uses its extension, in upper case.
    const QList<Case> cases = {
        {PropertiesEntry::Kind::file, QString("pdf"), "PDF File"},
        {PropertiesEntry::Kind::file, QString("gz"), "GZ File"},
        {PropertiesEntry::Kind::file, std::nullopt, "File"},
        {PropertiesEntry::Kind::file, QString(), "File"},
        {PropertiesEntry::Kind::directory, std::nullopt, "Folder"},
        {PropertiesEntry::Kind::symlink, std::nullopt, "Symbolic Link"},
        {PropertiesEntry::Kind::unknown, std::nullopt, "Unknown"},
    };
    for (const Case &c : cases) {
        PropertiesEntry e;
        e.kind = c.kind;
        e.extension = c.extension;
        EXPECT_EQ(typeText(e), c.expected) << c.expected.toStdString();
    }
}

TEST(FilePropertiesTexts, SizeContainsAndModifiedTexts)
{
    struct SizeCase
    {
        std::optional<qint64> size;
        QString expected;
    };
    // The boundary lies at 1024: below it only bytes are shown, from it on a rounded unit with the
    // exact count in brackets. 1536 / 1024 gives 1.50 KB. The last row is one byte over 5 MB,
    // which the two decimals hide but the brackets still show.
    const QList<SizeCase> sizes = {
        {std::nullopt, "-"},
        {0, "0 bytes"},
        {512, "512 bytes"},
        {1023, "1,023 bytes"},
        {1024, "1.00 KB (1,024 bytes)"},
        {1536, "1.50 KB (1,536 bytes)"},
        {5 * 1024 * 1024 + 1, "5.00 MB (5,242,881 bytes)"},
    };
    for (const SizeCase &c : sizes) EXPECT_EQ(sizeText(c.size), c.expected) << c.expected.toStdString();

    // An unknown count gives an empty text, while zero gives "0 items", so an empty folder is not
    // confused with one that could not be counted.
    EXPECT_EQ(containsText(std::nullopt), QString());
    EXPECT_EQ(containsText(0), "0 items");
    EXPECT_EQ(containsText(12), "12 items");

    EXPECT_EQ(modifiedText(std::nullopt), "-");
    // Single-digit months, days and hours check the zero padding. Local time is used so that the
    // expected text holds in every time zone.
    EXPECT_EQ(modifiedText(QDateTime(QDate(2024, 6, 9), QTime(7, 5, 3), Qt::LocalTime)), "2024-06-09 07:05:03");
    EXPECT_EQ(modifiedText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::LocalTime)), "1999-12-31 23:59:59");
    // A time given in UTC is shown in local time.
    const QDateTime utc(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC);
    // The expected text is computed through toLocalTime because the offset depends on the machine
    // running the test.
    EXPECT_EQ(modifiedText(utc), utc.toLocalTime().toString("yyyy-MM-dd HH:mm:ss"));
}

TEST(FilePropertiesTexts, CategoryAndIconByTypeThenExtension)
{
    struct Case
    {
        PropertiesEntry::Kind kind;
        std::optional<QString> extension;
        Category category;
    };
    // Kind is considered before extension, so a symbolic link named like a PNG is still a link.
    // "ICO" shows that case is ignored, and "xlsx" that an extension outside the known groups
    // falls back to plain.
    const QList<Case> cases = {
        {PropertiesEntry::Kind::symlink, QString("png"), Category::link},
        {PropertiesEntry::Kind::unknown, std::nullopt, Category::unknown},
        {PropertiesEntry::Kind::directory, std::nullopt, Category::folder},
        {PropertiesEntry::Kind::file, std::nullopt, Category::plain},
        {PropertiesEntry::Kind::file, QString("jpeg"), Category::image},
        {PropertiesEntry::Kind::file, QString("ICO"), Category::image},
        {PropertiesEntry::Kind::file, QString("rs"), Category::code},
        {PropertiesEntry::Kind::file, QString("h"), Category::code},
        {PropertiesEntry::Kind::file, QString("7z"), Category::archive},
        {PropertiesEntry::Kind::file, QString("md"), Category::document},
        {PropertiesEntry::Kind::file, QString("mov"), Category::media},
        {PropertiesEntry::Kind::file, QString("xlsx"), Category::plain},
    };
    for (const Case &c : cases) {
        PropertiesEntry e;
        e.kind = c.kind;
        e.extension = c.extension;
        EXPECT_EQ(categoryOf(e), c.category) << c.extension.value_or("-").toStdString();
        // Each category in the table must have some icon; exact names are checked only for the two
        // below.
        EXPECT_FALSE(iconName(categoryOf(e)).isEmpty());
    }
    EXPECT_EQ(iconName(Category::folder), "folder");
    EXPECT_EQ(iconName(Category::link), "link");
    EXPECT_EQ(categoryName(Category::archive), "archive");
}
