// The properties action of the browser with the real engine against real
// sshd on loopback: the permission action changes the mode on disk and the
// listing shows it, also for names a shell would read as commands; a
// folder's item count comes from its real listing.
#include "core/servers/serversession.h"
#include "core/servers/serversrepository.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/browser/browserfileactions.h"
#include "features/browser/fileoperationsservice.h"
#include "peers.h"
#include "scripteddialogpresenter.h"
#include "scriptedfilepicker.h"
#include "scriptedpreviewpresenter.h"
#include "scriptedpropertiespresenter.h"
#include "serverstestfixture.h"

#include <filesystem>
#include <sys/stat.h>

using namespace varnex::testpeers;
using testing_support::await;

namespace {

// Runs the browser's properties action against a live listing, with a scripted presenter in place
// of the dialog, and compares the mode as the dialog received it, as the disk has it and as the
// listing shows it. Context plays the browser's part: its reload fetches the listing through the
// same FileOperationsService that the actions use and counts itself, so a test can tell whether an
// action reloaded. SetUp opens the session before any listing is requested.
class Context : public BrowserActionContext
{
public:
    QString path;
    std::shared_ptr<FileOperationsService> ops;
    QList<FileItemModel> items;
    int reloads = 0;

    QString serverId() const override { return QStringLiteral("srv"); }
    QString currentPath() const override { return path; }
    QList<FileItemModel> files() const override { return items; }
    bool isShown() const override { return true; }
    void setLoading(bool) override {}
    QCoro::Task<void> reload() override
    {
        // Counted before the listing is requested, so an attempt that fails is counted too, while
        // items keeps its old content.
        ++reloads;
        auto listing = ops->listDirectory(path);
        items = co_await std::move(listing);
    }
};

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100644
// for a regular file becomes 0644. The -1 for a failed stat cannot be mistaken for a mode.
int modeOnDisk(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

class PermissionsIntegration : public RegistryTest
{
protected:
    static void SetUpTestSuite()
    {
        // Only the engine is kept from the result. When loading failed it is null, and the
        // assertion in SetUp stops each test.
        engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
        ssh = std::make_unique<SshServer>();
    }
    static void TearDownTestSuite()
    {
        // The engine goes first, as it may still hold connections to this server.
        engine.reset();
        ssh.reset();
    }

    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(engine);
        registry.set(transferEngineProvider, engine);
        // The key has to be trusted before open, since nothing here could answer a question about
        // an unknown host.
        await(engine->trustHost(QStringLiteral("127.0.0.1"), ssh->port(), QStringLiteral("ssh"),
                                QString::fromStdString(ssh->hostKeyFingerprint())));
        ServerModel s = ServerModel::create(QStringLiteral("srv"), QStringLiteral("127.0.0.1"), ssh->port(),
                                            QString::fromStdString(testAccount().user), Protocol::sftp,
                                            AuthMethod::password);
        // Set before saving, so the password is stored under the same id that open is given.
        s.id = QStringLiteral("srv");
        await(registry.get(serversRepositoryProvider)
                  ->saveServerWithPassword(s, {QString::fromStdString(testAccount().password), {}}));
        ASSERT_TRUE(await(registry.get(serverSessionProvider)->open(s)).success);

        context.ops = registry.get(fileOperationsServiceProvider);
        context.path = QString::fromStdString(scratch.path());
        BrowserFileActions::Uses uses;
        uses.files = context.ops;
        uses.settings = registry.get(settingsProvider);
        uses.dialogs = std::make_shared<ScriptedDialogPresenter>();
        uses.picker = std::make_shared<ScriptedFilePicker>();
        uses.previews = std::make_shared<ScriptedPreviewPresenter>();
        // The fixture shares this presenter with the actions, which lets a test script an answer
        // beforehand and read afterwards what was shown.
        uses.properties = properties;
        actions = std::make_unique<BrowserFileActions>(std::move(uses), context);
    }
    void TearDown() override
    {
        // The actions hold services from the registry, so they are destroyed before the base class
        // tears it down.
        actions.reset();
        RegistryTest::TearDown();
    }

    // Returns a pointer into context.items, or null when the name is not listed. A reload replaces
    // that list, so the pointer must not be kept across one.
    const FileItemModel *listed(const QString &name) const
    {
        for (const FileItemModel &item : context.items)
            if (item.name == name) return &item;
        return nullptr;
    }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<SshServer> ssh;
    ScratchDir scratch;
    Context context;
    std::shared_ptr<ScriptedPropertiesPresenter> properties = std::make_shared<ScriptedPropertiesPresenter>();
    std::unique_ptr<BrowserFileActions> actions;
};

} // namespace

TEST_F(PermissionsIntegration, ApplyingAModeChangesItOnDiskAndInTheListing)
{
    // Names a shell would act on: if either were parsed, "pwned" would appear.
    const QList<std::string> names = {"run.sh", "-x; touch pwned", "$(touch pwned) 'q\" `touch pwned`"};
    for (const std::string &name : names) {
        scratch.writeFile(name, "#!/bin/sh\n");
        // Set explicitly, because the mode of a newly created file depends on the umask.
        ASSERT_EQ(::chmod((scratch / name).c_str(), 0644), 0);
    }
    // The action is given only a name, so the entries have to be in the context's list before it
    // is called.
    await(context.reload());

    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const QString qname = QString::fromStdString(name);
        ASSERT_NE(listed(qname), nullptr);
        ASSERT_TRUE(listed(qname)->permissions);
        EXPECT_EQ(listed(qname)->permissions->toOctal(), 0644);

        const int reloadsBefore = context.reloads;
        // The answer is scripted before the dialog opens, because the presenter applies it while
        // properties() is still running.
        properties->scriptApply({0744});
        await(actions->properties(qname));
        const auto &shown = *properties->shown.last();
        EXPECT_EQ(shown.entry.permissions, 0644) << "the dialog opens with the bits as listed";
        ASSERT_TRUE(bool(shown.action));
        // Exactly one change was applied, the one scripted above, and its result is kept with the
        // dialog.
        ASSERT_EQ(shown.applied.size(), 1);
        EXPECT_TRUE(shown.applied[0].result);
        EXPECT_EQ(modeOnDisk(scratch / name), 0744);
        EXPECT_EQ(context.reloads, reloadsBefore + 1) << "the listing is loaded again before the answer";
        // Looked up again, because the reload has replaced the list that the earlier lookups
        // pointed into.
        ASSERT_NE(listed(qname), nullptr);
        EXPECT_EQ(listed(qname)->permissions->toOctal(), 0744);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
    // A relative touch run from a fresh login would leave its file in the home directory, not
    // beside the scripts.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(testAccount().home) / "pwned"));

    // Back to rw------- through the action the dialog still holds.
    auto again = properties->apply(0, 0600);
    // Index 0 is the dialog from the first round of the loop, the one for run.sh. Its action must
    // still reach that file after two more dialogs have been opened.
    EXPECT_TRUE(await(std::move(again)).result);
    EXPECT_EQ(modeOnDisk(scratch / "run.sh"), 0600);
}

TEST_F(PermissionsIntegration, AFolderShowsItsItemCountAndAMissingEntryFails)
{
    scratch.makeDir("site");
    scratch.writeFile("site/index.html", "<p>");
    scratch.writeFile("site/.htaccess", "x");
    scratch.makeDir("site/img");
    await(context.reload());

    await(actions->properties(QStringLiteral("site")));
    ASSERT_EQ(properties->shown.size(), 1);
    // The three are index.html, .htaccess and the folder img, which counts as one entry.
    EXPECT_EQ(properties->shown[0]->itemCount, 3) << "hidden entries count too";
    EXPECT_EQ(properties->shown[0]->entry.kind, PropertiesEntry::Kind::directory);

    // The entry went away behind the dialog: the change fails and nothing is reloaded.
    std::filesystem::remove_all(scratch / "site");
    const int reloadsBefore = context.reloads;
    auto applying = properties->apply(0, 0700);
    // The failure comes back as a false result, not as an exception, so the dialog can stay open
    // and report it.
    EXPECT_FALSE(await(std::move(applying)).result);
    EXPECT_EQ(context.reloads, reloadsBefore);
}
