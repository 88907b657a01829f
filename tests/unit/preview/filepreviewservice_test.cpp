// FilePreviewService: the type and size rules, the language table, the names
// and reuse of cached copies, the clean-up, and text that is not UTF-8.
#include "../servers/serverstestfixture.h"
#include "base/utils/privatetempfolder.h"
#include "core/servers/serversession.h"
#include "engine/apierror.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/browser/fileoperationsservice.h"
#include "features/browser/filepreviewservice.h"
#include "shell/compositionroot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

// Without a size the entry has an unknown one, not 0. The path is always folder, slash and name,
// and it must equal the key under which a test stores the remote content.
FileItemModel file(const QString &name, std::optional<qint64> size = {}, FileItemType type = FileItemType::file,
                   const QString &folder = QStringLiteral("/srv"))
{
    FileItemModel item;
    item.name = name;
    item.path = folder + QLatin1Char('/') + name;
    item.type = type;
    item.size = size;
    return item;
}

constexpr qint64 MiB = 1024 * 1024;

TEST(FilePreviewRules, TypeAndSizeLimits)
{
    // The limits are inclusive: 1 MiB of text passes and one byte more does not, and images may
    // have 10 MiB. An unknown size passes. Extensions ignore case, some whole names such as
    // "Dockerfile" count as text, and folders and links are refused whatever their name says.
    const struct
    {
        const char *name;
        std::optional<qint64> size;
        FileItemType type;
        bool image;
        bool text;
        bool within;
        qint64 max;
    } cases[] = {
        {"server.log", MiB, FileItemType::file, false, true, true, MiB},
        {"server.log", MiB + 1, FileItemType::file, false, true, false, MiB},
        {"big.txt", 2 * MiB, FileItemType::file, false, true, false, MiB},
        {"photo.png", 2 * MiB, FileItemType::file, true, false, true, 10 * MiB},
        {"photo.png", 10 * MiB, FileItemType::file, true, false, true, 10 * MiB},
        {"photo.png", 20 * MiB, FileItemType::file, true, false, false, 10 * MiB},
        {"PHOTO.JPEG", std::nullopt, FileItemType::file, true, false, true, 10 * MiB},
        {"Dockerfile", 10, FileItemType::file, false, true, true, MiB},
        {"api.Dockerfile", 10, FileItemType::file, false, true, true, MiB},
        {".gitignore", 10, FileItemType::file, false, true, true, MiB},
        {"README", 10, FileItemType::file, false, false, true, MiB},
        {"logo.svg", 10, FileItemType::file, false, false, true, MiB},
        {"main.py", 10, FileItemType::directory, false, false, true, MiB},
        {"link.txt", 10, FileItemType::symlink, false, false, true, MiB},
        {"notes.", 10, FileItemType::file, false, false, true, MiB},
    };
    for (const auto &c : cases) {
        const FileItemModel entry = file(QString::fromLatin1(c.name), c.size, c.type);
        EXPECT_EQ(FilePreviewService::isPreviewableImage(entry), c.image) << c.name;
        EXPECT_EQ(FilePreviewService::isPreviewableText(entry), c.text) << c.name;
        EXPECT_EQ(FilePreviewService::isPreviewable(entry), c.image || c.text) << c.name;
        // The size check does not look at whether the entry can be previewed: "README" is within
        // the limit and still has no preview. The -1 only stands for an unknown size in the
        // failure message.
        EXPECT_EQ(FilePreviewService::isWithinSizeLimit(entry), c.within) << c.name << " " << c.size.value_or(-1);
        EXPECT_EQ(FilePreviewService::getMaxPreviewSize(entry), c.max) << c.name;
    }
}

TEST(FilePreviewRules, LanguageKeys)
{
    // The whole file name is tried as well as the extension, which gives "Makefile" and ".env" a
    // language. An empty result means none. Some keys, such as "typescript" and "dockerfile", are
    // ones that `CodeSyntaxHighlighter` does not know, so a key here does not promise colours.
    const struct
    {
        const char *name;
        const char *language;
    } cases[] = {
        {"main.py", "python"},         {"app.TSX", "typescript"},     {"lib.rs", "rust"},
        {"index.html", "xml"},         {"style.sass", "scss"},        {"Dockerfile", "dockerfile"},
        {"Makefile", "makefile"},      {".gitignore", "bash"},        {".htaccess", "apache"},
        {"site.nginx", "nginx"},       {"config.toml", "ini"},        {".env", "bash"},
        {"archive.tar.gz", ""},        {"README", ""},                {"notes.", ""},
        {"run.ps1", "powershell"},     {"x.h", "c"},                  {"x.hpp", "cpp"},
    };
    // Converting to std::string makes the comparison one of contents and lets gtest print both
    // sides readably.
    for (const auto &c : cases)
        EXPECT_EQ(FilePreviewService::_getLanguageFromFileName(QString::fromLatin1(c.name)).toStdString(), c.language)
            << c.name;
}

TEST(FilePreviewRules, CacheNamesAreSanitisedAndKeepTheirEnd)
{
    // The arguments are the server's id, the remote path and the display name. Both of the first
    // two must affect the result, or files with the same name would overwrite each other in the
    // cache.
    const QString a = FilePreviewService::cacheFileName("7", "/a/index.html", "index.html");
    const QString b = FilePreviewService::cacheFileName("7", "/b/index.html", "index.html");
    const QString c = FilePreviewService::cacheFileName("8", "/a/index.html", "index.html");
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_TRUE(a.endsWith("_index.html")) << a.toStdString();
    // The same input has to give the same name each time, because a later preview finds the cached
    // copy by computing its name again.
    EXPECT_EQ(a, FilePreviewService::cacheFileName("7", "/a/index.html", "index.html"));
    // "a" + "b/c" and "ab" + "/c" are different remote files.
    EXPECT_NE(FilePreviewService::cacheFileName("a", "b/c", "c"), FilePreviewService::cacheFileName("ab", "/c", "c"));

    // Each unsuitable character turns into one underscore, and another separates the name from the
    // part before it. So ".." becomes "_." after that separator, giving "__.", and slashes from a
    // hostile path become harmless text.
    const struct
    {
        const char *name;
        const char *end;
    } cases[] = {
        {"a<b>c:d\"e|f?g*h.txt", "_a_b_c_d_e_f_g_h.txt"},
        {"../../../etc/passwd", "_.._.._.._etc_passwd"},
        {"..", "__."},
        {"back\\slash.sh", "_back_slash.sh"},
        {"line\nfeed.py", "_line_feed.py"},
    };
    for (const auto &k : cases) {
        const QString name = FilePreviewService::cacheFileName("7", "/x", QString::fromUtf8(k.name));
        EXPECT_TRUE(name.endsWith(QString::fromUtf8(k.end))) << name.toStdString();
        EXPECT_FALSE(name.contains('/')) << name.toStdString();
        // `cleanPath` resolves "." and ".." parts, so an unchanged path shows that the name stays
        // directly inside the cache folder.
        EXPECT_EQ(QDir::cleanPath("/cache/" + name), "/cache/" + name) << name.toStdString();
    }
    // 405 characters would exceed the 255 bytes that common file systems allow for a name. The
    // shortening must spare the end, since the extension there tells the file's type.
    const QString longName = FilePreviewService::cacheFileName("7", "/x", QString(400, 'n') + ".json");
    EXPECT_TRUE(longName.endsWith("n.json"));
    EXPECT_LE(longName.toUtf8().size(), 255);
}

// The fake engine writes the scripted content of a remote path to the local file.
class ContentEngine : public FakeEngine
{
public:
    QHash<QString, QByteArray> remote;
    QStringList downloads;
    QCoro::Task<std::uint64_t> downloadFile(ConnectionParams conn, QString remotePath, QString localPath) override
    {
        // The path is noted before anything can fail, so refused and failed downloads can be told
        // apart: a failed one is listed, one that never reached the engine is not.
        downloads.append(remotePath);
        auto base = FakeEngine::downloadFile(conn, remotePath, localPath);
        // Awaiting the base call first lets a failure set with `failNext` be thrown here, before
        // any content is written to the local file.
        co_await std::move(base);
        // A path without scripted content fails like a missing remote file, and does so before the
        // local file is opened, so no empty copy is created here.
        if (!remote.contains(remotePath)) throw ApiError{"IoError", "No such file"};
        QFile out(localPath);
        if (!out.open(QIODevice::WriteOnly)) throw ApiError{"IoError", "cannot write"};
        out.write(remote.value(remotePath));
        // The local QFile is destroyed, and so flushed and closed, before the awaiting code
        // resumes. The service can read the complete copy at once.
        co_return std::uint64_t(remote.value(remotePath).size());
    }
};

class FilePreviewServiceTest : public RegistryTest
{
protected:
    // The order matters: register the engine, store the password under the id that the server is
    // given, open the session, and only then build the service from the registry's providers.
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<ContentEngine>();
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create("Web", "files.example", 22, "deploy", Protocol::sftp, AuthMethod::password);
        s.id = "7";
        secrets->values.insert("varnex_server_7", "pw");
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
        // This folder does not exist yet. The service has to create it itself, which lets a test
        // check the permissions it chooses.
        cacheDir = cacheRoot.path() + "/varnex_preview_cache";
        // The clock is a function that reads the fixture's `now`, so a test moves time forward by
        // changing that member instead of waiting.
        service = std::make_shared<FilePreviewService>(logger, registry.get(fileOperationsServiceProvider),
                                                       registry.get(serverSessionProvider), cacheDir,
                                                       [this] { return now; });
    }

    // Declared before `service`, so it is destroyed after it, and the service never outlives the
    // folder it works in.
    QTemporaryDir cacheRoot;
    QString cacheDir;
    QDateTime now = QDateTime::currentDateTime();
    std::shared_ptr<ContentEngine> engine;
    std::shared_ptr<FilePreviewService> service;
};

TEST_F(FilePreviewServiceTest, TheSameNameInTwoFoldersShowsEachFilesOwnContent)
{
    engine->remote.insert("/a/index.html", "<p>a</p>");
    engine->remote.insert("/b/index.html", "<p>b</p>");
    const auto a = testing_support::await(service->downloadAsText(file("index.html", 8, FileItemType::file, "/a")));
    const auto b = testing_support::await(service->downloadAsText(file("index.html", 8, FileItemType::file, "/b")));
    EXPECT_EQ(a, QString("<p>a</p>"));
    EXPECT_EQ(b, QString("<p>b</p>"));
    // A second look comes from the cache.
    engine->remote.insert("/a/index.html", "<p>changed</p>");
    // The entry still says 8 bytes although the remote text has grown, so nothing tells the
    // service of the change and the old copy is right. The list of downloads below confirms that
    // the engine was not asked a third time.
    EXPECT_EQ(testing_support::await(service->downloadAsText(file("index.html", 8, FileItemType::file, "/a"))),
              QString("<p>a</p>"));
    EXPECT_EQ(engine->downloads, QStringList({"/a/index.html", "/b/index.html"}));
    // The cache folder is the user's alone.
    struct stat st{};
    // `lstat` looks at the entry itself and would not follow a link. The mask keeps the nine
    // permission bits and drops the file type from the mode.
    ASSERT_EQ(::lstat(QFile::encodeName(cacheDir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FilePreviewServiceTest, AFailedDownloadGivesNoneAndLeavesNoCopy)
{
    // The failure applies to one call only, so the second attempt below reaches the content.
    engine->failNext("downloadFile", ApiError{"ConnectionError", "connection reset"});
    EXPECT_EQ(testing_support::await(service->downloadForPreview(file("gone.txt"))), std::nullopt);
    // Hidden files are listed too, so a partial copy under a dotted temporary name would also be
    // noticed.
    EXPECT_TRUE(QDir(cacheDir).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(loggedContaining("connection reset"));
    // The next try downloads again.
    engine->remote.insert("/srv/gone.txt", "back");
    // A failure must not be remembered: neither a leftover file nor a stored result may stand in
    // for the new download.
    EXPECT_EQ(testing_support::await(service->downloadAsText(file("gone.txt"))), QString("back"));
}

TEST_F(FilePreviewServiceTest, TextThatIsNotUtf8IsNone)
{
    // The byte 0xE9 is "é" in Latin-1, but in UTF-8 it opens a three-byte sequence, and the line
    // feed after it cannot continue one. The text is refused as a whole instead of being shown
    // with replacement characters.
    engine->remote.insert("/srv/latin1.txt", QByteArray("caf\xe9\n"));
    engine->remote.insert("/srv/utf8.txt", QByteArray("caf\xc3\xa9\n"));
    EXPECT_EQ(testing_support::await(service->downloadAsText(file("latin1.txt"))), std::nullopt);
    EXPECT_EQ(testing_support::await(service->downloadAsText(file("utf8.txt"))), QString::fromUtf8("café\n"));
    // The byte form does no decoding, so the same file that has no text is returned here
    // unchanged.
    EXPECT_EQ(testing_support::await(service->downloadAsBytes(file("latin1.txt"))), QByteArray("caf\xe9\n"));
}

TEST_F(FilePreviewServiceTest, CleanUpRemovesCopiesOlderThanAnHourEveryThirtyMinutes)
{
    engine->remote.insert("/srv/old.txt", "old");
    engine->remote.insert("/srv/new.txt", "new");
    const QString oldCopy = *testing_support::await(service->downloadForPreview(file("old.txt")));
    const QString newCopy = *testing_support::await(service->downloadForPreview(file("new.txt")));
    {
        // The inner block closes the file before the clean-up looks at it. `setFileTime` needs an
        // open file, hence ReadWrite, which unlike WriteOnly alone keeps the content.
        QFile f(oldCopy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // 3601 seconds is just over the hour. When the clean-up runs 30 minutes later the old copy
        // is 5401 seconds old by the service's clock, and the new one only about 1800, so just one
        // is removed.
        ASSERT_TRUE(f.setFileTime(now.addSecs(-3601), QFileDevice::FileModificationTime));
    }
    // The first clean-up of the run started with the first download; 29 minutes later none is due.
    now = now.addSecs(29 * 60);
    EXPECT_FALSE(service->cleanUpIfDue());
    now = now.addSecs(60);
    // 29 minutes plus 60 seconds is exactly 30, so the interval counts as over once it is reached,
    // not only when it is exceeded.
    EXPECT_TRUE(service->cleanUpIfDue());
    // The call above only starts the removal, so the test waits for its log line before it looks
    // at the files.
    EXPECT_TRUE(testing_support::waitUntil([&] { return logged(LogLevel::debug, "Preview cache: removed 1 old copies"); }));
    EXPECT_FALSE(QFileInfo::exists(oldCopy));
    EXPECT_TRUE(QFileInfo::exists(newCopy));
    // Called directly with the real time, the remaining copy is only moments old, so the returned
    // count of removed files is 0.
    EXPECT_EQ(FilePreviewService::removeOldCopies(cacheDir, QDateTime::currentDateTime()), 0);
}

TEST_F(FilePreviewServiceTest, ARefusedCacheFolderGivesNone)
{
    QTemporaryDir elsewhere;
    const QString link = cacheRoot.path() + "/linked";
    // The cache path is a link to another folder. Following it would put previews in a place the
    // service did not create, so it has to refuse the path.
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
    FilePreviewService linked(logger, registry.get(fileOperationsServiceProvider), registry.get(serverSessionProvider),
                              link);
    engine->remote.insert("/srv/a.txt", "a");
    EXPECT_EQ(testing_support::await(linked.downloadForPreview(file("a.txt"))), std::nullopt);
    // The folder is checked before the transfer starts: the engine sees no request, and the link's
    // target stays empty.
    EXPECT_TRUE(engine->downloads.isEmpty());
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

} // namespace
