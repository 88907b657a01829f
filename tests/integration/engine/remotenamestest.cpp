// Names that are not valid UTF-8, or hold a line feed, through the app's
// engine wrapper and the real library: listed in the app's escaped form, and
// downloaded, renamed and deleted with the server seeing the exact bytes.
#include "base/utils/remotename.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "peers.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace varnex::testpeers;
using testing_support::await;

namespace {

// Binary mode keeps the bytes as stored. A file that can't be opened yields an empty string, so
// the content check in the test fails.
std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Passes the raw path bytes straight to lstat, with no QString conversion that could alter them. A
// dangling link counts as present.
bool exists(const std::string &path)
{
    struct stat st
    {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Each test runs once per protocol, and the parameter is also the protocol name given to the
// engine. The engine and both servers are static, so the runs share them.
class RemoteNames : public ::testing::TestWithParam<const char *>
{
protected:
    static void SetUpTestSuite()
    {
        loaded = new EngineLoadResult(
            loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}));
        ssh = std::make_unique<SshServer>();
        ftp = std::make_unique<FtpServer>();
    }
    static void TearDownTestSuite()
    {
        // The engine goes first, while the servers it talked to are still running.
        delete loaded;
        loaded = nullptr;
        ssh.reset();
        ftp.reset();
    }

    bool overSsh() const { return std::string(GetParam()) == "sftp"; }

    ConnectionParams conn() const
    {
        ConnectionParams c;
        c.host = QStringLiteral("127.0.0.1");
        c.port = overSsh() ? ssh->port() : ftp->port();
        c.protocol = QString::fromLatin1(GetParam());
        c.username = QString::fromStdString(testAccount().user);
        c.password = QString::fromStdString(testAccount().password);
        return c;
    }

    static EngineLoadResult *loaded;
    static std::unique_ptr<SshServer> ssh;
    static std::unique_ptr<FtpServer> ftp;
};
EngineLoadResult *RemoteNames::loaded = nullptr;
std::unique_ptr<SshServer> RemoteNames::ssh;
std::unique_ptr<FtpServer> RemoteNames::ftp;

TEST_P(RemoteNames, OddNamesAreListedDownloadedRenamedAndDeletedByTheirExactBytes)
{
    ASSERT_TRUE(loaded && loaded->engine) << loaded->lastError.toStdString();
    TransferEngine &engine = *loaded->engine;
    // The server's key is registered before the first SSH call; the FTP run skips this step.
    if (overSsh())
        await(engine.trustHost(QStringLiteral("127.0.0.1"), ssh->port(), QStringLiteral("ssh"),
                               QString::fromStdString(ssh->hostKeyFingerprint())));

    ScratchDir scratch;
    // Latin-1 é, a literal "%E9", and (SFTP only: FTP listings are lines) a line feed.
    std::string odd = "caf\xe9 %E9";
    if (overSsh()) odd += "\nx";
    odd += ".txt";
    scratch.writeFile(odd, "odd bytes");
    const QString folder = remotename::fromBytes(QByteArray::fromStdString(scratch.path()));

    const QList<ApiFileEntry> entries = await(engine.listDirectory(conn(), folder));
    ASSERT_EQ(entries.size(), 1);
    // The raw byte 0xE9 is listed as %E9 and a literal percent sign as %25, so the literal text
    // %E9 becomes %25E9 and the two stay distinct. The line feed is left as it is.
    const QString expected = overSsh() ? QStringLiteral("caf%E9 %25E9\nx.txt") : QStringLiteral("caf%E9 %25E9.txt");
    EXPECT_EQ(entries[0].name, expected);
    EXPECT_EQ(entries[0].path, folder + QLatin1Char('/') + expected);

    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("copy.txt"));
    // The listed path goes back unchanged, so this works only if its escapes are turned into the
    // original bytes again.
    await(engine.downloadFile(conn(), entries[0].path, target));
    EXPECT_EQ(readAll(target.toStdString()), "odd bytes");

    // Here %EF stands for the single byte 0xEF, which the checks below look up unescaped.
    const QString renamed = folder + QStringLiteral("/na%EFve.txt");
    await(engine.renameItem(conn(), entries[0].path, renamed));
    EXPECT_FALSE(exists(scratch / odd));
    // Fatal on failure: without the renamed file, the absence check after the delete would prove
    // nothing.
    ASSERT_TRUE(exists(scratch / "na\xefve.txt"));

    await(engine.deleteFile(conn(), renamed));
    EXPECT_FALSE(exists(scratch / "na\xefve.txt"));
}

INSTANTIATE_TEST_SUITE_P(Protocols, RemoteNames, ::testing::Values("sftp", "ftp"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
