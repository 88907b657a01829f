// The browser's file actions with the real engine against real sshd and
// vsftpd on loopback: a folder deleted recursively with a link inside (the
// link's target survives), a folder with nested folders downloaded through
// the queue (SHA-256 equal), and a save-back over a file changed on the
// server behind the editor (asked first).
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "core/settings/settingsnotifier.h"
#include "core/transfers/transfergroups.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/browser/browserfileactions.h"
#include "features/browser/fileoperationsservice.h"
#include "features/transfers/transferqueueservice.h"
#include "l10n/l10n.h"
#include "peers.h"
#include "scripteddialogpresenter.h"
#include "scriptedfilepicker.h"
#include "scriptedpreviewpresenter.h"
#include "scriptedtrustpresenter.h"
#include "serverstestfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace varnex::testpeers;
using testing_support::await;
using testing_support::waitUntil;

namespace {

// The same seed gives the same bytes in each run, so a failing comparison can be repeated.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (auto &c : data) c = char(gen() & 0xff);
    return data;
}

// Gives an empty array when the file cannot be opened. That never equals a real digest, so a
// missing download shows up as a failed comparison.
QByteArray sha256OfFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

QByteArray sha256Of(const std::string &data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex();
}

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Stands in for the browser page: the actions ask it for the server, the folder and the listed
// items. The server id is fixed and has to match the one SetUp() gives the saved server.
class Context : public BrowserActionContext
{
public:
    QString path;
    std::shared_ptr<FileOperationsService> ops;
    QList<FileItemModel> items;

    QString serverId() const override { return QStringLiteral("srv"); }
    QString currentPath() const override { return path; }
    QList<FileItemModel> files() const override { return items; }
    bool isShown() const override { return true; }
    void setLoading(bool) override {}
    // The items are replaced once the listing has arrived; if the listing throws, the old ones
    // stay.
    QCoro::Task<void> reload() override
    {
        auto listing = ops->listDirectory(path);
        items = co_await std::move(listing);
    }
};

class FileActionsIntegration : public RegistryTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // The engine and both servers are started once and shared by the sftp and ftp runs. What
    // differs per test, such as the scratch folder, the queue and the dialogs, is an ordinary
    // member and is built anew.
    static void SetUpTestSuite()
    {
        engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
        ssh = std::make_unique<SshServer>();
        ftp = std::make_unique<FtpServer>();
    }
    static void TearDownTestSuite()
    {
        // The suite lets go of the engine before it stops the servers the engine talked to.
        engine.reset();
        ssh.reset();
        ftp.reset();
    }

    bool sftp() const { return std::string(GetParam()) == "sftp"; }

    // The order matters: the engine goes into the registry first, then the host key is trusted and
    // the server saved with its password, and then the session is opened. The queue and the
    // actions are built last, from the services that the registry gives out.
    void SetUp() override
    {
        RegistryTest::SetUp();
        // A failed assertion here ends the set-up and skips the test body, so a library that did
        // not load is reported instead of being called through a null pointer.
        ASSERT_TRUE(engine);
        registry.set(transferEngineProvider, engine);
        const quint16 port = sftp() ? ssh->port() : ftp->port();
        // Plain FTP has no host key, so this step is for sftp alone. Trusting the key beforehand
        // means that opening the session needs no answer about it.
        if (sftp())
            await(engine->trustHost(QStringLiteral("127.0.0.1"), port, QStringLiteral("ssh"),
                                    QString::fromStdString(ssh->hostKeyFingerprint())));
        ServerModel s =
            ServerModel::create(QStringLiteral("srv"), QStringLiteral("127.0.0.1"), port,
                                QString::fromStdString(testAccount().user), sftp() ? Protocol::sftp : Protocol::ftp,
                                AuthMethod::password);
        // Equals Context::serverId(), so that the actions and the saved server mean the same
        // entry.
        s.id = QStringLiteral("srv");
        await(registry.get(serversRepositoryProvider)
                  ->saveServerWithPassword(s, {QString::fromStdString(testAccount().password), {}}));
        ASSERT_TRUE(await(registry.get(serverSessionProvider)->open(s)).success);
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(temp.isValid());

        TransferQueueService::Uses q;
        q.logger = logger;
        q.engine = [] { return engine; };
        q.servers = registry.get(serversRepositoryProvider);
        q.keychain = registry.get(keychainServiceProvider);
        q.trustPrompt = [this] { return std::shared_ptr<TrustPromptPresenter>(trust); };
        // Short intervals, so that the tests spend little time waiting for the queue's polls,
        // saves and retries.
        q.timing = {.pollMs = 50, .persistDebounceMs = 100, .persistMaxWaitMs = 500, .retryUnitMs = 100};
        queue = std::make_shared<TransferQueueService>(std::move(q));

        // The context and the actions share one file service, so listings and changes go through
        // the same object.
        context.ops = registry.get(fileOperationsServiceProvider);
        context.path = QString::fromStdString(scratch.path());
        BrowserFileActions::Uses uses;
        uses.files = context.ops;
        uses.queue = queue;
        uses.settings = registry.get(settingsProvider);
        uses.dialogs = dialogs;
        uses.picker = picker;
        uses.previews = previews;
        uses.groups = groups;
        // A subfolder of its own for edited copies; the save-back test checks at its end that no
        // file is left in it.
        uses.tempFolder = temp.filePath(QStringLiteral("edit"));
        actions = std::make_unique<BrowserFileActions>(std::move(uses), context);
    }
    void TearDown() override
    {
        // The actions hold a reference to the queue, so they go first. Both are gone before the
        // registry that supplied their services is torn down.
        actions.reset();
        queue.reset();
        RegistryTest::TearDown();
    }

    // The context starts with no items. A test calls this after preparing the server's files, so
    // that the actions find the names it passes to them.
    void reload() { await(context.reload()); }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<SshServer> ssh;
    static inline std::unique_ptr<FtpServer> ftp;
    // The scratch folder holds the files as the server sees them, local receives downloads, and
    // temp holds the copies being edited.
    ScratchDir scratch;
    QTemporaryDir local;
    QTemporaryDir temp;
    Context context;
    std::shared_ptr<ScriptedTrustPresenter> trust = std::make_shared<ScriptedTrustPresenter>();
    std::shared_ptr<TransferQueueService> queue;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
    std::shared_ptr<ScriptedPreviewPresenter> previews = std::make_shared<ScriptedPreviewPresenter>();
    std::shared_ptr<TransferGroups> groups = std::make_shared<TransferGroups>();
    std::unique_ptr<BrowserFileActions> actions;
};

} // namespace

TEST_P(FileActionsIntegration, AFolderIsDeletedWithEverythingBeneathButALinksTargetSurvives)
{
    scratch.makeDir("keep");
    scratch.writeFile("keep/precious.txt", "mine");
    scratch.makeDir("d");
    scratch.makeDir("d/sub");
    scratch.makeDir("d/sub/deeper");
    scratch.writeFile("d/a.txt", "a");
    scratch.writeFile("d/sub/b.txt", "b");
    scratch.writeFile("d/sub/deeper/c.txt", "c");
    // Both links point outside "d", one to a folder and one to a file. A deletion that followed
    // either of them would destroy precious.txt, which the test reads back afterwards.
    ASSERT_EQ(::symlink((scratch / "keep").c_str(), (scratch / "d/sub/link-to-keep").c_str()), 0);
    ASSERT_EQ(::symlink((scratch / "keep/precious.txt").c_str(), (scratch / "d/file-link").c_str()), 0);
    reload();

    // The answer is set before the call because remove() asks while it is being awaited.
    dialogs->answerConfirm(true);
    await(actions->remove(QStringLiteral("d")));

    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    // a.txt, file-link, sub, sub/b.txt, sub/deeper, sub/deeper/c.txt, sub/link-to-keep
    EXPECT_EQ(dialogs->confirmRequests()[0].message,
              l10n::text("dialog_deleteFolderCount_message", {{"name", "d"}, {"count", 7}}));
    EXPECT_FALSE(std::filesystem::exists(scratch / "d"));
    EXPECT_EQ(readAll(scratch / "keep/precious.txt"), "mine");
    bool listed = false;
    for (const FileItemModel &item : context.items) listed = listed || item.name == QStringLiteral("d");
    EXPECT_FALSE(listed) << "the listing was reloaded";
}

TEST_P(FileActionsIntegration, ANestedFolderDownloadsWhole)
{
    // The sizes are 1000 bytes, 300 KiB and 3 MiB, from a small file to one that takes many reads.
    // Each has its own seed, so two files swapped by the queue would fail the hash check.
    const std::string a = randomBytes(1000, 1), b = randomBytes(300 * 1024, 2), c = randomBytes(3 << 20, 3);
    scratch.makeDir("tree");
    scratch.makeDir("tree/n1");
    scratch.makeDir("tree/n1/n2");
    scratch.makeDir("tree/empty");
    scratch.writeFile("tree/a.txt", a);
    scratch.writeFile("tree/n1/b.bin", b);
    scratch.writeFile("tree/n1/n2/c.bin", c);
    reload();
    // With a default folder set and asking turned off, the download goes to local without the file
    // picker.
    registry.get(settingsProvider)->setDefaultDownloadPath(local.path());
    registry.get(settingsProvider)->setAskDownloadLocation(false);

    await(actions->download(QStringLiteral("tree")));
    ASSERT_EQ(groups->groups().size(), 1);
    const QStringList ids = groups->groups()[0].transferIds;
    // One transfer for each of the three files; folders have none, not even the empty one.
    ASSERT_EQ(ids.size(), 3);
    ASSERT_TRUE(waitUntil(
        [&] {
            int done = 0;
            // Counts this group's transfers in the history whatever their status. A transfer that
            // ended there with an error therefore ends the wait too, and the loop below shows its
            // message.
            for (const TransferModel &r : queue->historyTransfers()) done += ids.contains(r.id) ? 1 : 0;
            return done == 3;
        },
        std::chrono::seconds(120)));
    for (const TransferModel &r : queue->historyTransfers())
        EXPECT_EQ(r.status, TransferStatus::completed) << qPrintable(r.errorMessage.value_or(QString()));
    EXPECT_EQ(sha256OfFile(local.filePath("tree/a.txt")), sha256Of(a));
    EXPECT_EQ(sha256OfFile(local.filePath("tree/n1/b.bin")), sha256Of(b));
    EXPECT_EQ(sha256OfFile(local.filePath("tree/n1/n2/c.bin")), sha256Of(c));
    // No transfer writes into this folder, so it exists only if the download creates folders in
    // their own right.
    EXPECT_TRUE(QFileInfo(local.filePath("tree/empty")).isDir());
}

TEST_P(FileActionsIntegration, SavingOverAFileChangedOnTheServerAsksFirst)
{
    scratch.writeFile("app.py", "print('v1')\n");
    reload();
    // The task is kept and not awaited yet: it stays open as long as the editor does, so awaiting
    // it here would block the test.
    auto editing = actions->edit(QStringLiteral("app.py"));
    ASSERT_TRUE(waitUntil([&] { return previews->editors.size() == 1; }, std::chrono::seconds(30)));
    EXPECT_EQ(previews->editors[0]->initialText, QStringLiteral("print('v1')\n"));

    // Someone else saves a new version of the same size, within the same second.
    scratch.writeFile("app.py", "print('v2')\n");
    dialogs->answerChoice(0); // cancel
    // Both versions on the server are 12 bytes long, so size and a time in whole seconds cannot
    // tell them apart. The save must still notice the change, ask, and on cancel leave v2 in
    // place.
    auto cancelled = await(previews->save(0, QStringLiteral("print('mine')\n")));
    EXPECT_FALSE(cancelled.saved);
    EXPECT_EQ(readAll(scratch / "app.py"), "print('v2')\n");
    ASSERT_EQ(dialogs->choiceRequests().size(), 1);

    // Cancelling did not make v2 the accepted version, so the second save asks again and needs an
    // answer of its own.
    dialogs->answerChoice(2); // overwrite
    auto overwritten = await(previews->save(0, QStringLiteral("print('mine')\n")));
    EXPECT_TRUE(overwritten.saved) << overwritten.error.toStdString();
    EXPECT_EQ(readAll(scratch / "app.py"), "print('mine')\n");

    // Unchanged since: saved without a question.
    auto again = await(previews->save(0, QStringLiteral("print('mine again')\n")));
    EXPECT_TRUE(again.saved) << again.error.toStdString();
    // Still two questions, one for the cancelled save and one for the overwrite. The editor's own
    // last save must count as the known version, or this save would have asked a third time.
    EXPECT_EQ(dialogs->choiceRequests().size(), 2);
    EXPECT_EQ(readAll(scratch / "app.py"), "print('mine again')\n");
    // Closing the editor lets the edit task finish. It is awaited before the folder is checked, so
    // that its clean-up has run by then.
    previews->close(0);
    await(std::move(editing));
    EXPECT_TRUE(QDir(temp.filePath("edit")).entryList(QDir::Files).isEmpty());
}

// Each test runs once per protocol, with "sftp" or "ftp" at the end of its name.
INSTANTIATE_TEST_SUITE_P(Protocols, FileActionsIntegration, ::testing::Values("sftp", "ftp"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });
