// The browser's properties action over the fake engine: what the dialog is
// given (entry, item count, permission action only over SFTP), and what the
// permission action does (the chmod script with the mode and path as values,
// the listing reloaded before it answers).
#include "core/servers/serversession.h"
#include "core/transfers/transferqueue.h"
#include "engine/apierror.h"
#include "fakeengine.h"
#include "features/browser/browserfileactions.h"
#include "features/browser/fileoperationsservice.h"
#include "scripteddialogpresenter.h"
#include "scriptedfilepicker.h"
#include "scriptedpreviewpresenter.h"
#include "scriptedpropertiespresenter.h"
#include "serverstestfixture.h"

using testing_support::await;

namespace {

// Plays the browser screen for the actions: it supplies the server id, the path and the listed
// items, and counts reload requests. Tests change its public fields directly.
class TestContext : public BrowserActionContext
{
public:
    QString path = QStringLiteral("/srv");
    QList<FileItemModel> items;
    // Set to false to act as a screen that the user has already left.
    bool shown = true;
    int reloads = 0;

    QString serverId() const override { return QStringLiteral("7"); }
    QString currentPath() const override { return path; }
    QList<FileItemModel> files() const override { return items; }
    bool isShown() const override { return shown; }
    void setLoading(bool) override {}
    // Completes at once and leaves the items alone, since the tests need only to know whether a
    // reload was requested.
    QCoro::Task<void> reload() override
    {
        ++reloads;
        co_return;
    }
};

class PropertiesActionTest : public RegistryTest
{
protected:
    // Connects a session and builds the actions, so each test calls it before using engine or
    // actions. It returns void because ASSERT_TRUE leaves the function with a plain return.
    void open(Protocol protocol)
    {
        engine = std::make_shared<FakeEngine>();
        // The fake engine is registered before the session is fetched from the registry, so that
        // the session opens over it.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ServerModel s = ServerModel::create("Web", "files.example", protocol == Protocol::sftp ? 22 : 21, "deploy",
                                            protocol, AuthMethod::password);
        s.id = "7";
        // The key ends in the server's id, and the session needs this password to open. The id
        // also matches the one TestContext reports.
        secrets->values.insert("varnex_server_7", "pw");
        ASSERT_TRUE(await(registry.get(serverSessionProvider)->open(s)).success);
        // Drops the calls made while connecting, so the tests count only those caused by their own
        // actions.
        engine->calls.clear();
        files = registry.get(fileOperationsServiceProvider);
        BrowserFileActions::Uses uses;
        uses.files = files;
        uses.settings = registry.get(settingsProvider);
        uses.dialogs = std::make_shared<ScriptedDialogPresenter>();
        uses.picker = std::make_shared<ScriptedFilePicker>();
        uses.previews = std::make_shared<ScriptedPreviewPresenter>();
        uses.properties = properties;
        actions = std::make_unique<BrowserFileActions>(std::move(uses), context);
        // The first two modes carry file type bits above the permissions: 0100644 for a regular
        // file and 040755 for a folder. The third entry has neither time nor mode, as a server may
        // leave them out.
        const QList<ApiFileEntry> listing = {
            {"run.sh", "/srv/run.sh", false, 1536, 1718000000, 0100644},
            {"www", "/srv/www", true, 4096, 1718000000, 040755},
            {"notes", "/srv/notes", false, 12, std::nullopt, std::nullopt},
        };
        engine->listings.insert("/srv", listing);
        // The context holds the same entries that the engine lists for "/srv", converted by the
        // production code, so the file type bits pass through the real conversion.
        for (const ApiFileEntry &e : listing) context.items.append(FileOperationsService::_convertApiFileEntry(e));
    }
    void TearDown() override
    {
        // The actions go first, because they use services taken from the registry that the base
        // class tears down next.
        actions.reset();
        RegistryTest::TearDown();
    }

    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<FileOperationsService> files;
    std::shared_ptr<ScriptedPropertiesPresenter> properties = std::make_shared<ScriptedPropertiesPresenter>();
    TestContext context;
    std::unique_ptr<BrowserFileActions> actions;
};

} // namespace

TEST_F(PropertiesActionTest, WhatTheDialogIsGiven)
{
    open(Protocol::sftp);
    // Two children, one file and one folder, give the expected count of 2; both kinds are counted.
    engine->listings.insert("/srv/www", {{"a", "/srv/www/a", false, 1, 1, 0644}, {"b", "/srv/www/b", true, 1, 1, 0755}});
    struct Case
    {
        QString name;
        PropertiesEntry::Kind kind;
        std::optional<int> permissions;
        std::optional<qint64> size;
        std::optional<qint64> count;
        std::optional<QString> extension;
    };
    // The expected modes have lost their type bits: 0100644 is shown as 0644. The folder has no
    // size although its listing says 4096, and "notes" has no extension because its name has no
    // dot.
    const QList<Case> cases = {
        {"run.sh", PropertiesEntry::Kind::file, 0644, 1536, std::nullopt, QString("sh")},
        {"www", PropertiesEntry::Kind::directory, 0755, std::nullopt, 2, std::nullopt},
        {"notes", PropertiesEntry::Kind::file, std::nullopt, 12, std::nullopt, std::nullopt},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        await(actions->properties(c.name));
        // The presenter keeps every dialog it was given, so case i is found at index i.
        ASSERT_EQ(properties->shown.size(), i + 1);
        const auto &shown = *properties->shown[i];
        EXPECT_EQ(shown.entry.name, c.name);
        EXPECT_EQ(shown.entry.path, "/srv/" + c.name);
        EXPECT_EQ(shown.entry.parentPath, "/srv");
        EXPECT_EQ(shown.entry.kind, c.kind);
        EXPECT_EQ(shown.entry.permissions, c.permissions) << c.name.toStdString();
        EXPECT_EQ(shown.entry.size, c.size);
        EXPECT_EQ(shown.entry.extension, c.extension);
        EXPECT_EQ(shown.itemCount, c.count);
        EXPECT_TRUE(bool(shown.action)) << "SFTP can change permissions";
    }
    // Only the folder was listed, for its count.
    ASSERT_EQ(engine->callsTo("listDirectory").size(), 1);
    EXPECT_EQ(engine->callsTo("listDirectory")[0].args.value(0), "/srv/www");
}

TEST_F(PropertiesActionTest, AFolderWhoseListingFailsOpensWithoutACount)
{
    open(Protocol::sftp);
    // Makes the next listing fail, which is the one used to count the folder's items.
    engine->failNext("listDirectory", ApiError("PERMISSION_DENIED", "Permission denied"));
    await(actions->properties("www"));
    ASSERT_EQ(properties->shown.size(), 1);
    // The failure leaves the count unset instead of zero, and the dialog opens all the same.
    EXPECT_EQ(properties->shown[0]->itemCount, std::nullopt);
    EXPECT_EQ(properties->shown[0]->entry.kind, PropertiesEntry::Kind::directory);
}

TEST_F(PropertiesActionTest, OverFtpThereIsNoPermissionAction)
{
    open(Protocol::ftp);
    await(actions->properties("run.sh"));
    ASSERT_EQ(properties->shown.size(), 1);
    // Without an action the dialog has no way to start editing.
    EXPECT_FALSE(bool(properties->shown[0]->action));
    EXPECT_EQ(properties->shown[0]->entry.permissions, 0644) << "the bits are still shown";
}

TEST_F(PropertiesActionTest, ThePermissionActionRunsTheScriptWithValuesAndReloadsBeforeAnswering)
{
    open(Protocol::sftp);
    struct Case
    {
        int exitCode;
        bool result;
        int reloads;
    };
    // Exit code 0 is success and causes one reload. Any other outcome here answers false and
    // leaves the listing as it was, since nothing changed on the server.
    const QList<Case> cases = {{0, true, 1}, {1, false, 0}};
    for (const Case &c : cases) {
        engine->calls.clear();
        context.reloads = 0;
        engine->commandResult = SshCommandResult{c.exitCode, {}, c.exitCode ? "Operation not permitted" : ""};
        // The mode to apply is queued before the dialog opens; the presenter then runs the action
        // itself and records the answer, so awaiting properties() covers the whole exchange.
        properties->scriptApply({0744});
        await(actions->properties("run.sh"));
        // Dialogs from earlier cases stay in the list, so the current one is the last.
        const auto &shown = *properties->shown.last();
        ASSERT_EQ(shown.applied.size(), 1);
        EXPECT_EQ(shown.applied[0].mode, 484);
        EXPECT_EQ(shown.applied[0].result, c.result);
        // A command that exits with an error is an answer of false, not an exception, so no error
        // text is recorded.
        EXPECT_EQ(shown.applied[0].error, QString());
        EXPECT_EQ(context.reloads, c.reloads);
        // The mode is sent as the octal digits "744", not as the decimal 484 that the action
        // received.
        const auto scripts = engine->callsTo("executeSshScript");
        ASSERT_EQ(scripts.size(), 1);
        // The path and mode travel as values, never inside the command text.
        EXPECT_EQ(scripts[0].args, (QStringList{FileOperationsService::chmodScript, "744", "/srv/run.sh"}));
    }
}

TEST_F(PropertiesActionTest, AnEngineErrorReachesTheDialogAsFalse)
{
    open(Protocol::sftp);
    // Here the call itself throws, unlike a script that runs and exits with an error code.
    engine->failNext("executeSshScript", ApiError("CONNECTION_LOST", "Connection lost"));
    properties->scriptApply({0600});
    await(actions->properties("run.sh"));
    ASSERT_EQ(properties->shown[0]->applied.size(), 1);
    // The exception is turned into false inside the action, so the dialog treats both kinds of
    // failure alike, and no reload follows.
    EXPECT_FALSE(properties->shown[0]->applied[0].result);
    EXPECT_EQ(context.reloads, 0);
}

TEST_F(PropertiesActionTest, NothingIsShownOnceTheScreenHasGone)
{
    open(Protocol::sftp);
    // The screen is gone before the action starts, so the dialog must not be opened for it.
    context.shown = false;
    await(actions->properties("www"));
    EXPECT_TRUE(properties->shown.isEmpty());
}
