// FTP listing parsers: MLSD, Unix and DOS LIST, hostile names.
#include "listingparser.h"

#include <gtest/gtest.h>

using namespace relaycore;

namespace {
// 2024-06-15 12:00:00 UTC
constexpr std::time_t kNow = 1718452800;

TEST(ListingParser, UnixLinesKeepNamesTypesSizesAndModes)
{
    struct Case
    {
        const char *line;
        const char *name;
        bool dir;
        uint64_t size;
        uint32_t mode;
        int64_t modified;
    };
    const Case cases[] = {
        {"-rw-r--r--    1 1000     1000         1234 Jun 14 09:30 plain.txt", "plain.txt", false, 1234, 0100644,
         1718357400},
        {"drwxr-xr-x    2 user     group        4096 Jan 02  2020 old dir", "old dir", true, 4096, 040755, 1577923200},
        {"-rw-r--r--    1 user     group           5 Jun 14 09:30   two  spaces ", "  two  spaces ", false, 5, 0100644,
         1718357400},
        {"-rwsr-sr-t    1 u g 7 Jun 14 09:30 setuid", "setuid", false, 7, 0107755, 1718357400},
        {"-rw-r--r-- 1 owner 10 Jun 14 09:30 no-group", "no-group", false, 10, 0100644, 1718357400},
        {"lrwxrwxrwx    1 u g 11 Jun 14 09:30 link -> target dir", "link", false, 11, 0120777, 1718357400},
        // Future date without a year: last year's.
        {"-rw-r--r--    1 u g 1 Dec 24 18:00 xmas", "xmas", false, 1, 0100644, 1703440800},
        {"-rw-r--r--    1 u g 3 Jun 14 09:30 ünïcödé 日本.txt", "ünïcödé 日本.txt", false, 3, 0100644, 1718357400},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.line);
        auto e = parseListLine(tc.line, kNow);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->name, tc.name);
        EXPECT_EQ(e->isDirectory, tc.dir);
        EXPECT_EQ(e->size, tc.size);
        ASSERT_TRUE(e->permissions);
        EXPECT_EQ(*e->permissions, tc.mode);
        ASSERT_TRUE(e->modified);
        EXPECT_EQ(*e->modified, tc.modified);
    }
}

TEST(ListingParser, DosLines)
{
    auto dir = parseListLine("01-02-23  10:30PM       <DIR>          My Folder", kNow);
    ASSERT_TRUE(dir);
    EXPECT_EQ(dir->name, "My Folder");
    EXPECT_TRUE(dir->isDirectory);
    EXPECT_EQ(*dir->modified, 1672698600); // 2023-01-02 22:30 UTC
    auto file = parseListLine("12-31-1999  12:05AM             123456 report 2.doc", kNow);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->name, "report 2.doc");
    EXPECT_FALSE(file->isDirectory);
    EXPECT_EQ(file->size, 123456u);
    EXPECT_EQ(*file->modified, 946598700); // 1999-12-31 00:05 UTC
}

TEST(ListingParser, MlsdFacts)
{
    auto e = parseMlsdLine("type=file;size=42;modify=20240102030405;UNIX.mode=0640;perm=r; name with ; semi");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "name with ; semi");
    EXPECT_FALSE(e->isDirectory);
    EXPECT_EQ(e->size, 42u);
    EXPECT_EQ(*e->modified, 1704164645);
    EXPECT_EQ(*e->permissions, 0100640u);
    auto d = parseMlsdLine("Type=dir;Modify=20240102030405; sub");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->isDirectory);
    EXPECT_FALSE(d->permissions);
    EXPECT_FALSE(parseMlsdLine("type=cdir; ."));
    EXPECT_FALSE(parseMlsdLine("type=pdir; .."));
    EXPECT_FALSE(parseMlsdLine("size=1; no type"));
}

TEST(ListingParser, HostileAndUnreadableEntriesAreDropped)
{
    const std::string body = "total 12\r\n"
                             "drwxr-xr-x 2 u g 4096 Jun 14 09:30 .\r\n"
                             "drwxr-xr-x 2 u g 4096 Jun 14 09:30 ..\r\n"
                             "-rw-r--r-- 1 u g 1 Jun 14 09:30 ../../etc/passwd\r\n"
                             "-rw-r--r-- 1 u g 1 Jun 14 09:30 a/b\r\n"
                             "garbage line\r\n"
                             "-rw-r--r-- 1 u g 1 Jun 14 09:30 .profile\r\n"
                             "-rw-r--r-- 1 u g 1 Jun 14 09:30 ok\n";
    auto entries = parseListing(body, false, kNow);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, ".profile");
    EXPECT_EQ(entries[1].name, "ok");

    auto mlsd = parseListing("type=file;size=1; ..\r\ntype=file;size=1; x/y\r\ntype=file;size=1; fine\r\n", true, kNow);
    ASSERT_EQ(mlsd.size(), 1u);
    EXPECT_EQ(mlsd[0].name, "fine");
}

TEST(ListingParser, UnixModeText)
{
    EXPECT_EQ(parseUnixMode("drwx------"), 040700u);
    EXPECT_EQ(parseUnixMode("-rw-r--r--"), 0100644u);
    EXPECT_EQ(parseUnixMode("-rwS------"), 0104600u);
    EXPECT_FALSE(parseUnixMode("xrw-r--r--"));
    EXPECT_FALSE(parseUnixMode("-rw"));
}

} // namespace
