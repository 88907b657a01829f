/*
 * Checks on a real file system that the helpers hand out only folders private to the current user,
 * and turn untrusted names into single path components. The first two tests go through
 * privateTempFolder, which takes a subfolder name. The next two call ensurePrivateFolder on paths
 * built inside a QTemporaryDir. In the refusal tests failure has one shape: an empty return value
 * with the reason written to the optional error string. The last test covers safeLocalFileName,
 * whose result must stay one component below its folder.
 */
#include "base/utils/privatetempfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask keeps
// the nine rwx bits and drops the file type. If lstat fails, the zeroed struct makes the result 0
// after the failure is recorded.
mode_t modeOf(const QString &path)
{
    struct stat st{};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 0777;
}

TEST(PrivateTempFolder, IsCreatedInsideTheUsersCacheWithMode0700)
{
    QString error;
    const QString folder = privateTempFolder(QStringLiteral("preview-test"), &error);
    ASSERT_FALSE(folder.isEmpty()) << error.toStdString();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(modeOf(folder), 0700u);
    // run-test.sh gives every test its own XDG_CACHE_HOME.
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!cache.isEmpty()) {
        EXPECT_TRUE(folder.startsWith(QDir::cleanPath(cache) + QLatin1Char('/'))) << folder.toStdString();
    }
    // Rules out a predictable name directly under the shared temp directory. A cache that itself
    // lies deeper under that directory still passes, because the prefix includes the subfolder
    // name.
    EXPECT_FALSE(folder.startsWith(QDir::tempPath() + QStringLiteral("/preview-test")));
    // The same folder on the next call.
    EXPECT_EQ(privateTempFolder(QStringLiteral("preview-test")), folder);
}

TEST(PrivateTempFolder, RefusesNamesThatAreNotOnePlainComponent)
{
    for (const char *sub : {"", ".", "..", "a/b", "../x", "a\\b"}) {
        QString error;
        EXPECT_TRUE(privateTempFolder(QString::fromLatin1(sub), &error).isEmpty()) << sub;
        EXPECT_FALSE(error.isEmpty()) << sub;
    }
}

TEST(PrivateTempFolder, TightensALooseFolderOfOurOwn)
{
    QTemporaryDir root;
    const QString path = root.path() + QStringLiteral("/loose");
    ASSERT_TRUE(QDir().mkdir(path));
    // The mode is set by chmod because the umask would filter the one mkdir gives.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0777), 0);
    EXPECT_EQ(ensurePrivateFolder(path), path);
    EXPECT_EQ(modeOf(path), 0700u);
}

TEST(PrivateTempFolder, RefusesASymbolicLinkAFileAndAForeignFolder)
{
    QTemporaryDir root;
    const QString target = root.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkdir(target));
    const QString link = root.path() + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(target, link));
    const QString file = root.path() + QStringLiteral("/file");
    {
        // Opening for writing creates the empty file, and leaving the block closes it before the
        // cases run.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case
    {
        QString path;
        const char *reason;
    };
    QList<Case> cases{{link, "symbolic link"}, {file, "not a folder"}};
    const QString foreign = root.path() + QStringLiteral("/foreign");
    // Only root can give a folder away; other users test the rest.
    if (::geteuid() == 0) {
        ASSERT_TRUE(QDir().mkdir(foreign));
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(foreign).constData(), 0777), 0);
        cases.append({foreign, "another user"});
    }
    for (const Case &c : cases) {
        QString error;
        EXPECT_TRUE(ensurePrivateFolder(c.path, &error).isEmpty()) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
    // The link's target was left alone.
    EXPECT_NE(modeOf(target), 0u);
    if (::geteuid() == 0) {
        // Root could have changed this mode, so finding 0777 unchanged shows that the foreign
        // folder was refused before any tightening.
        EXPECT_EQ(modeOf(foreign), 0777u);
    }
}

TEST(PrivateTempFolder, SafeLocalFileNameNeverLeavesTheFolder)
{
    // Separators and the line feed become underscores while dots inside a longer name stay:
    // "../../etc/passwd" gives ".._.._etc_passwd". Names made only of dots lose the first one, so
    // ".." gives "_.", and an empty name gives "_".
    const struct
    {
        const char *name;
        const char *expected;
    } cases[] = {
        {"index.html", "index.html"},  {"../../etc/passwd", ".._.._etc_passwd"}, {"..", "_."},
        {".", "_"},                    {"", "_"},                                 {"a\\b", "a_b"},
        {"line\nfeed", "line_feed"},   {".bashrc", ".bashrc"},                    {"/", "_"},
    };
    for (const auto &c : cases) {
        const QString safe = safeLocalFileName(QString::fromUtf8(c.name));
        EXPECT_EQ(safe.toStdString(), c.expected) << c.name;
        // cleanPath would resolve a ".." or drop an empty component, so an unchanged path proves
        // the name is one ordinary component.
        EXPECT_EQ(QDir::cleanPath(QStringLiteral("/cache/") + safe), QStringLiteral("/cache/") + safe) << c.name;
    }
}

} // namespace
