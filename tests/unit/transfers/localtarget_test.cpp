// Download targets: names that would leave the chosen folder are refused, and
// a part file with an unwritten gap resumes before the gap.
#include "features/transfers/localtarget.h"

#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(LocalTarget, UnsafeNames)
{
    // A set result means refused. Besides dot names and both kinds of slash, a single letter
    // before a colon is refused, and so are control characters, 0x7f included.
    const char *refused[] = {"",       ".",  "..",   "a/b",       "../x",     "a\\b",   "..\\x",
                             "C:evil", "c:", "a\nb", "tab\there", "bell\x07", "del\x7f"};
    for (const char *name : refused) EXPECT_TRUE(localtarget::unsafeNameReason(QString::fromUtf8(name))) << name;
    // Near misses of the refused names: three dots, dots joined to a letter, a digit before the
    // colon.
    const char *fine[] = {"a.bin", "...", "..a", "a..", "résumé.pdf", "1:2", "name with spaces", ".hidden"};
    for (const char *name : fine) EXPECT_FALSE(localtarget::unsafeNameReason(QString::fromUtf8(name))) << name;
}

TEST(LocalTarget, UnbrokenSizeStopsBeforeAGap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.part"));
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(1 << 20, 'a');
    // [0, 1 MiB) and [3 MiB, 4 MiB) written: a segmented download killed midway.
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 0), ssize_t(block.size()));
    // Writing past the end leaves a hole from 1 to 3 MiB, so the size reads 4 MiB although 2 MiB
    // were written.
    ASSERT_EQ(::pwrite(fd, block.data(), block.size(), 3 << 20), ssize_t(block.size()));
    ::close(fd);
    EXPECT_EQ(localtarget::fileSize(path), qint64(4 << 20));
    const auto unbroken = localtarget::unbrokenSize(path);
    ASSERT_TRUE(unbroken);
    EXPECT_LE(*unbroken, qint64(1 << 20));
    // The answer may fall up to 64 KiB short of the gap, which costs a little repeated work, but
    // it must not pass 1 MiB.
    EXPECT_GE(*unbroken, qint64(1 << 20) - 64 * 1024);

    const QString whole = dir.filePath(QStringLiteral("whole"));
    QFile f(whole);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(12345, 'b'));
    f.close();
    EXPECT_EQ(localtarget::unbrokenSize(whole), qint64(12345));
    // A missing file gives no value, which is different from a size of 0.
    EXPECT_FALSE(localtarget::unbrokenSize(dir.filePath(QStringLiteral("missing"))));
}

} // namespace
