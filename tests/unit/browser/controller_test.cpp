// The browser controller without a window: the connection behind the trust
// prompt (over the real connection service, session and a fake engine), the
// page states, listings and the folder tree, the hidden-file setting, the
// server's transfers and the sidebar's server actions.
#include "core/router/approuter.h"
#include "core/servers/serversynchooks.h"
#include "core/settings/settingsnotifier.h"
#include "core/transfers/transferqueue.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "core/transfers/transfergroups.h"
#include "features/browser/browserserversmodel.h"
#include "features/browser/filebrowserscreenwrapper.h"
#include "features/browser/filebrowserscreenwrapperstate.h"
#include "features/browser/filerowsmodel.h"
#include "features/browser/foldertree.h"
#include "features/browser/foldertreemodel.h"
#include "features/browser/vxfileitemdata.h"
#include "features/servers/connectionservice.h"
#include "features/servers/serversnotifier.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "scriptedtrustpresenter.h"
#include "serverstestfixture.h"
#include "shared/controls/vxsnackbar.h"
#include "shared/transfers/transferitemsmodel.h"
#include "shell/routes/browserlink.h"

#include <QSignalSpy>

namespace {

// The queue's lists and announcements, scripted by the test.
class FakeTransferQueue : public TransferQueue
{
public:
    void enqueue(TransferModel) override {}
    // Both enqueue calls hand back a default outcome, touch no list and leave no trace in calls. A
    // test that needs transfers fills the public lists or uses announce().
    EnqueueOutcome enqueueDownload(QString, QString, QString, qint64, TransferPriority, QPointer<QObject>) override
    {
        return {};
    }
    EnqueueOutcome enqueueUpload(QString, QString, QString, TransferPriority, QPointer<QObject>) override
    {
        return {};
    }
    // The controls only note the verb and the id in calls. They move nothing between the lists and
    // emit nothing, so a row that changes after such a call was changed by the controller itself,
    // not by news from the queue.
    void pause(QString id) override { calls << "pause " + id; }
    void resume(QString id) override { calls << "resume " + id; }
    void cancel(QString id) override { calls << "cancel " + id; }
    void cancelAll() override {}
    void retry(QString id) override { calls << "retry " + id; }
    // A missing server id is written as "*", so an entry such as "clearHistory 1" proves that the
    // caller limited the clearing to one server.
    void clearHistory(std::optional<QString> serverId) override { calls << "clearHistory " + serverId.value_or("*"); }
    void removeFromHistory(QString id) override { calls << "remove " + id; }
    QList<TransferModel> activeTransfers() const override { return active; }
    QList<TransferModel> queuedTransfers() const override { return queued; }
    QList<TransferModel> pausedTransfers() const override { return paused; }
    QList<TransferModel> historyTransfers() const override { return history; }
    int maxRetryAttempts() const override { return 3; }

    // Emits the record without putting it into any of the lists. A row that appears afterwards can
    // therefore have come only from the signal, not from reading the queue again.
    void announce(const TransferModel &record) { Q_EMIT transferUpdated(record); }

    QList<TransferModel> active, queued, paused, history;
    QStringList calls;
};

// Signed in, as the browser's route requires.
class SignedInLink : public ServicesBrowserLink
{
public:
    using ServicesBrowserLink::ServicesBrowserLink;
    // Only the sign-in answer is replaced; everything else stays with ServicesBrowserLink, which
    // works on the servers and the connection handed to its constructor.
    bool isSignedIn() const override { return true; }
};

// Server "1" is the default because the tests open that one; a transfer meant to be foreign names
// another id. For "t1" the file name is "t1.bin" and the remote path "/home/deploy/t1.bin".
TransferModel transfer(const QString &id, TransferStatus status, const QString &serverId = QStringLiteral("1"))
{
    TransferModel t;
    t.id = id;
    t.serverId = serverId;
    t.fileName = id + QStringLiteral(".bin");
    t.remotePath = QStringLiteral("/home/deploy/") + t.fileName;
    t.status = status;
    return t;
}

ApiFileEntry entry(const QString &dir, const QString &name, bool isDir)
{
    // The root already ends in a slash, so "/" and "var" give "/var" and not "//var", while
    // "/home/deploy" and "src" need the separator. The tree finds nodes by path, so a doubled
    // slash would break the comparisons.
    const QString path = dir == QLatin1String("/") ? dir + name : dir + QLatin1Char('/') + name;
    return ApiFileEntry{name, path, isDir, isDir ? 4096u : 10u, std::nullopt, std::nullopt};
}

using State = FileBrowserScreenWrapperState;

// Builds controllers over the real server, connection and settings services, with the engine, the
// trust prompt, the dialogs and the queue replaced by scripted ones. A test adds profiles with
// add(), makes a controller with open() or wrap() and then waits with settled(). The fixture owns
// the controllers, so the raw pointers it hands out stay valid until TearDown.
class BrowserControllerTest : public RegistryTest
{
public:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The tests compare messages word for word, so the language must not depend on the machine
        // they run on.
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        // The replacements are registered before the server and connection services are fetched
        // further down. In the other order a service could already have been built around the real
        // engine.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        registry.set(serverSyncHooksProvider,
                     std::shared_ptr<ServerSyncHooks>(std::make_shared<SignedOutServerSyncHooks>()));
        trust = std::make_shared<ScriptedTrustPresenter>(registry.get(trustedHostsProvider));
        registry.set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(trust));
        router = std::make_unique<AppRouter>(nullptr);
        // The router asks this callback about the sign-in, while the controller asks its link.
        // Both have to say yes for the tests that follow a route change.
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        servers = registry.get(serversProvider);
        // Waits for the first load of the list, so that profiles added by a test do not race with
        // it.
        testing_support::await(servers->list());
        connection = registry.get(connectionServiceProvider);
        settings = registry.get(settingsProvider);
        engine->currentDirectory = home;
        // The order is deliberately mixed: files and folders alternate and "src" stands before
        // "Backups". The rows are expected in exactly this order, while the folder tree must sort,
        // so the two can be told apart. ".env" is the entry that the hidden-file setting affects.
        engine->listings.insert("/home/deploy", {entry("/home/deploy", ".env", false),
                                                 entry("/home/deploy", "src", true),
                                                 entry("/home/deploy", "notes.txt", false),
                                                 entry("/home/deploy", "Backups", true)});
    }
    void TearDown() override
    {
        // The controllers hold a plain pointer to the router, so they go before it. The services
        // follow, and the base class ends last because the registry they came from belongs to it.
        wrappers.clear();
        states.clear();
        router.reset();
        connection.reset();
        servers.reset();
        RegistryTest::TearDown();
    }

    ServerModel add(const QString &id, Protocol protocol = Protocol::sftp)
    {
        // The name, host and port follow from the id: "1" gives "Web 1" and "host-1" on port 22.
        // The identity cases and the delete question rely on these values.
        ServerModel s = ServerModel::create("Web " + id, "host-" + id, 22, "deploy", protocol, AuthMethod::password);
        // Replaces the id that create() chose, so that tests can use short ids in routes and in
        // calls.
        s.id = id;
        testing_support::await(servers->addServer(s, {}));
        return s;
    }

    // A controller as the route builds it, started (after its first turn).
    State *open(const QString &id, bool autoConnect = true)
    {
        State::Uses uses;
        uses.link = std::make_shared<SignedInLink>(servers, connection, nullptr);
        uses.files = registry.get(fileOperationsServiceProvider);
        uses.queue = queue;
        uses.settings = settings;
        uses.trustPrompt = trust;
        uses.dialogs = dialogs;
        uses.router = router.get();
        engine->currentDirectory = home;
        // The vector holds pointers, not controllers, so a State returned earlier keeps its
        // address when a later open() makes the vector grow. Tests with two controllers depend on
        // that.
        states.push_back(std::make_unique<State>(State::Inputs{id, autoConnect}, uses));
        State *state = states.back().get();
        // One turn of the event loop lets the controller begin. Connecting and listing may still
        // be running afterwards, which is why callers go on to settled().
        testing_support::spin(std::chrono::milliseconds(0));
        return state;
    }
    // The route object as the route builds it, around a new controller.
    FileBrowserScreenWrapper *wrap(const QString &id, bool autoConnect, std::shared_ptr<TransferGroups> groups = {})
    {
        State::Uses uses;
        uses.link = std::make_shared<SignedInLink>(servers, connection, nullptr);
        uses.files = registry.get(fileOperationsServiceProvider);
        uses.queue = queue;
        uses.settings = settings;
        uses.trustPrompt = trust;
        uses.dialogs = dialogs;
        uses.router = router.get();
        // The file actions get the same file service, queue, settings and dialogs as the
        // controller, so a test can watch both through one set of fakes.
        BrowserFileActions::Uses actions;
        actions.files = uses.files;
        actions.queue = queue;
        actions.settings = settings;
        actions.dialogs = dialogs;
        engine->currentDirectory = home;
        wrappers.push_back(
            std::make_unique<FileBrowserScreenWrapper>(State::Inputs{id, autoConnect}, uses, actions, groups));
        testing_support::spin(std::chrono::milliseconds(0));
        return wrappers.back().get();
    }

    // Waits until the opening started and is over: failed, or the home folder listed.
    bool settled(State *state) const
    {
        // The welcome state counts as not yet begun, so a controller opened without auto-connect
        // must be refreshed first or the wait runs out. On a timeout the right-hand side records
        // the controller's state as a failure and the comma expression yields false, which makes
        // the caller's ASSERT_TRUE stop the test.
        return testing_support::waitUntil([this, state] {
            if (state->isConnecting() || state->showWelcome()) return false;
            if (!state->isConnected()) return true;
            return state->currentPath() == home && !state->isLoading();
        }) || (ADD_FAILURE() << "connecting " << state->isConnecting() << " connected " << state->isConnected()
                             << " path " << state->currentPath().toStdString() << " loading " << state->isLoading()
                             << " error " << state->recordedError().value_or("-").toStdString(),
               false);
    }
    // Flattens the tree depth first, each folder directly before its children. Whether a node is
    // expanded plays no part, so children of a closed folder are listed too; the visible rows have
    // to be checked on the tree model.
    static QStringList treePaths(const QList<FolderTreeItem> &tree)
    {
        QStringList out;
        for (const FolderTreeItem &node : tree) {
            out << node.path;
            for (const QString &child : treePaths(node.children)) out << child;
        }
        return out;
    }

    // The login's start directory. The fake engine hands its copy out only once
    // (QCoro moves from an lvalue given to co_return), so each opening sets it again.
    const QString home = QStringLiteral("/home/deploy");
    std::shared_ptr<FakeEngine> engine = std::make_shared<FakeEngine>();
    std::shared_ptr<ScriptedTrustPresenter> trust;
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    std::shared_ptr<FakeTransferQueue> queue = std::make_shared<FakeTransferQueue>();
    std::unique_ptr<AppRouter> router;
    std::shared_ptr<ServersNotifier> servers;
    std::shared_ptr<ConnectionService> connection;
    std::shared_ptr<SettingsNotifier> settings;
    std::vector<std::unique_ptr<State>> states;
    std::vector<std::unique_ptr<FileBrowserScreenWrapper>> wrappers;
};

} // namespace

namespace {

// One way an opening can go. The name becomes the suffix of the test's name, so it must be unique
// and made of letters, digits and underscores.
struct OpeningCase
{
    const char *name;
    // Runs after profile "1" was added and before the controller is made, so it can remove the
    // profile or script the engine and the trust answer.
    std::function<void(BrowserControllerTest &)> arrange;
    bool connected;
    const char *error; // "" for none
    // How many times the trust prompt must have been shown. It separates a refused login, which
    // asks nothing, from a declined identity, which asks once.
    int prompts;
};

class BrowserOpeningTest : public BrowserControllerTest, public ::testing::WithParamInterface<OpeningCase>
{
};

const OpeningCase openingCases[] = {
    {"plain", [](BrowserControllerTest &) {}, true, "", 0},
    {"profile_gone", [](BrowserControllerTest &t) { testing_support::await(t.servers->removeServer("1")); }, false,
     "Server not found. It may have been deleted.", 0},
    {"login_refused",
     [](BrowserControllerTest &t) {
         // The refusal is queued for the next connection test. The expected text is the general
         // one: the engine's "Authentication failed" does not appear in error().
         t.engine->testResults.push_back({false, "Authentication failed", std::nullopt, std::nullopt, std::nullopt});
     },
     false, "Failed to connect to server", 0},
    {"identity_declined",
     [](BrowserControllerTest &t) {
         // Host and port must match what add("1") builds, otherwise the identity would belong to a
         // server that is not opened and no prompt would appear.
         t.engine->setIdentity("host-1", 22, {.fingerprint = "SHA256:abc"});
         t.trust->script = {ScriptedTrustPresenter::Answer::decline};
     },
     false, "Connection refused: the server's identity was not accepted.", 1},
    {"identity_accepted",
     [](BrowserControllerTest &t) {
         t.engine->setIdentity("host-1", 22, {.fingerprint = "SHA256:abc"});
         t.trust->script = {ScriptedTrustPresenter::Answer::accept};
     },
     true, "", 1},
};

} // namespace

TEST_P(BrowserOpeningTest, ReachesTheHomeFolderOrSaysWhyNot)
{
    const OpeningCase &c = GetParam();
    add("1");
    c.arrange(*this);
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state->isConnected(), c.connected);
    EXPECT_EQ(state->error().value_or(""), QString::fromUtf8(c.error));
    // Retry is offered exactly when the opening failed; a connected browser has nothing to retry.
    EXPECT_EQ(state->canRetry(), !c.connected);
    EXPECT_FALSE(state->showWelcome());
    EXPECT_EQ(trust->shown.size(), c.prompts);
    // The page state is the browser's in the failing cases too: the error is told inside the page
    // and does not replace it.
    EXPECT_EQ(state->pageState(), State::PageState::browser);
    if (c.connected) {
        EXPECT_EQ(state->currentPath(), "/home/deploy");
        EXPECT_EQ(state->rows()->names(), QStringList({".env", "src", "notes.txt", "Backups"}));
        EXPECT_TRUE(state->isSshSupported());
        EXPECT_TRUE(state->canExtractArchives());
    } else {
        // A failed opening leaves the path at the root and no rows, and the features that need a
        // connection are off, even though the profile itself is an SFTP one.
        EXPECT_EQ(state->currentPath(), "/");
        EXPECT_EQ(state->rows()->rowCount(), 0);
        EXPECT_FALSE(state->canExtractArchives());
        EXPECT_FALSE(state->isSshSupported());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserOpeningTest, ::testing::ValuesIn(openingCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BrowserControllerTest, WithoutAutoConnectItWelcomesAndConnectsOnRefresh)
{
    add("1");
    State *state = open("1", false);
    // Gives a connection started by mistake time to show up in the engine's calls before the
    // counts are checked.
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(state->showWelcome());
    EXPECT_EQ(engine->callCount("testConnection"), 0);
    EXPECT_TRUE(state->confirmDelete()); // true while not connected
    state->navigate("/etc");             // not offered in the welcome state
    state->retry();
    EXPECT_EQ(engine->callCount("listDirectory"), 0);
    EXPECT_EQ(engine->callCount("testConnection"), 0);

    // From the welcome state refresh() is what connects; navigate() and retry() above had no
    // effect. The single connection test counted below shows that those calls left nothing pending
    // either.
    state->refresh();
    ASSERT_TRUE(settled(state));
    EXPECT_TRUE(state->isConnected());
    EXPECT_EQ(state->currentPath(), "/home/deploy");
    EXPECT_EQ(engine->callCount("testConnection"), 1);
}

TEST_F(BrowserControllerTest, OpeningAnotherServerClosesTheFirst)
{
    add("1");
    add("2");
    State *first = open("1");
    ASSERT_TRUE(settled(first));
    ASSERT_TRUE(connection->isConnected("1"));

    State *second = open("2");
    ASSERT_TRUE(settled(second));
    EXPECT_TRUE(connection->isConnected("2"));
    EXPECT_FALSE(connection->isConnected("1"));
    // The service has already closed server "1", but its controller may hear of it a little later,
    // so this waits instead of checking at once.
    EXPECT_TRUE(testing_support::waitUntil([first] { return !first->isConnected(); }));
    EXPECT_TRUE(first->showWelcome()); // its files are gone, nothing failed
    EXPECT_EQ(first->rows()->rowCount(), 0);

    // Coming back to an open server lists its home again without a new test.
    const int tests = engine->callCount("testConnection");
    State *again = open("2");
    ASSERT_TRUE(settled(again));
    EXPECT_TRUE(again->isConnected());
    // The count is unchanged because the third controller found server "2" already open and reused
    // that connection.
    EXPECT_EQ(engine->callCount("testConnection"), tests);
}

TEST_F(BrowserControllerTest, HiddenEntriesFollowTheSettingWithoutANewListing)
{
    add("1");
    // Set before the opening, so the first listing is already shown filtered; the switches further
    // down cover a change while the folder is on screen.
    settings->setShowHiddenFiles(false);
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    EXPECT_EQ(state->rows()->names(), QStringList({"src", "notes.txt", "Backups"}));
    EXPECT_EQ(state->files().size(), 4); // the actions still see every entry
    const int listings = engine->callCount("listDirectory");

    settings->setShowHiddenFiles(true);
    EXPECT_EQ(state->rows()->names(), QStringList({".env", "src", "notes.txt", "Backups"}));
    settings->setShowHiddenFiles(false);
    EXPECT_EQ(state->rows()->rowCount(), 3);
    // Three switches of the view and no further listing: the rows are filtered from entries
    // already held, so the setting costs no round trip.
    EXPECT_EQ(engine->callCount("listDirectory"), listings);
}

TEST_F(BrowserControllerTest, ListingsGrowTheTreeByItsRules)
{
    add("1");
    engine->listings.insert("/", {entry("/", "var", true), entry("/", "home", true), entry("/", "etc", true)});
    engine->listings.insert("/home/deploy/src", {entry("/home/deploy/src", "lib", true)});
    engine->listings.insert("/home", {entry("/home", "deploy", true)});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    // The first folder listed gives the roots, sorted without regard to case.
    EXPECT_EQ(treePaths(state->folderTree()), QStringList({"/home/deploy/Backups", "/home/deploy/src"}));

    struct Step
    {
        const char *path;
        QStringList tree;
    };
    // The steps build on each other, so their order matters: each expected tree is what all steps
    // so far have left behind. After "/" the roots are /etc, /home and /var without children.
    // Listing /home/deploy/src finds no node to fill, and listing /home then adds /home/deploy
    // below its root.
    const Step steps[] = {
        // Into a folder of the tree: its node is filled and opened.
        {"/home/deploy/src", {"/home/deploy/Backups", "/home/deploy/src", "/home/deploy/src/lib"}},
        // "/" replaces the tree.
        {"/", {"/etc", "/home", "/var"}},
        // Below a root whose children are unknown: nothing changes.
        {"/home/deploy/src", {"/etc", "/home", "/var"}},
        {"/home", {"/etc", "/home", "/home/deploy", "/var"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.path);
        testing_support::await(state->_loadDirectory(step.path));
        EXPECT_EQ(state->currentPath(), step.path);
        EXPECT_EQ(treePaths(state->folderTree()), step.tree);
    }
    // The visible rows: /home is open, with its folder one level down.
    const auto &rows = state->treeModel()->rows();
    // The rows are /etc, /home, /home/deploy and /var. That puts /home at index 1 and its child at
    // index 2 with depth 1, the roots having depth 0.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[2].node.path, "/home/deploy");
    EXPECT_EQ(rows[2].depth, 1);
    const QModelIndex home = state->treeModel()->index(1);
    EXPECT_TRUE(home.data(FolderTreeModel::IsCurrentRole).toBool());
    EXPECT_TRUE(home.data(FolderTreeModel::IsExpandedRole).toBool());
    EXPECT_TRUE(home.data(FolderTreeModel::HasToggleRole).toBool());
    EXPECT_TRUE(state->serversModel()->index(0).data(BrowserServersModel::HasTreeRole).toBool());
}

TEST_F(BrowserControllerTest, AFailedListingKeepsThePreviousOne)
{
    add("1");
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    // Scripted after the home folder has been listed; any earlier and the failure would hit the
    // opening listing instead of /root.
    engine->failNext("listDirectory", ApiError("PERMISSION_DENIED", "Permission denied"));
    testing_support::await(state->_loadDirectory("/root"));
    EXPECT_EQ(state->currentPath(), "/home/deploy");
    EXPECT_EQ(state->rows()->rowCount(), 4);
    // The recorded text joins the prefix, the engine's message and its code in parentheses. It is
    // kept for the record, while error() stays empty so that a usable listing is not covered.
    EXPECT_EQ(state->recordedError().value_or(""),
              "Failed to load directory: Permission denied (PERMISSION_DENIED)");
    EXPECT_EQ(state->error(), std::nullopt); // not shown while connected
    EXPECT_EQ(state->pageState(), State::PageState::browser);
}

// A folder read in batches, as the real engine hands over a large one.
class BatchedListingTest : public BrowserControllerTest
{
public:
    static QList<ApiFileEntry> names(const QString &dir, const QString &prefix, int count, bool folders = false)
    {
        QList<ApiFileEntry> out;
        // The index is appended to the prefix: "a" with a count of 3 gives a0, a1 and a2. Names
        // are unique within a prefix, so a row's name tells which batch it came from.
        for (int i = 0; i < count; ++i) out << entry(dir, prefix + QString::number(i), folders);
        return out;
    }
    bool rowsReach(State *state, int count) const
    {
        // Waits for exactly this number of rows, not for at least this number. It works because
        // the tests hold the engine back after a batch, so the count stands still there; a model
        // that runs ahead makes the wait fail.
        return testing_support::waitUntil([state, count] { return state->rows()->rowCount() == count; }) ||
               (ADD_FAILURE() << "rows " << state->rows()->rowCount() << ", expected " << count, false);
    }
};

TEST_F(BatchedListingTest, TheFirstRowsShowWhileTheRestIsReadAndLaterOnesAreAppended)
{
    add("1");
    // "/" so that the tree takes its folders.
    engine->batchedListings.insert("/", {names("/", "a", 100), names("/", "b", 50, true), names("/", "c", 30)});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    // The limit is compared with a running total of delivered batches, not with those of one
    // listing. Adding one to the current total lets through exactly the next batch.
    engine->batchesAllowed = engine->batchesDelivered + 1;
    // The spies are attached after the home folder was shown, so its own changes are not counted.
    QSignalSpy resets(state->rows(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(state->rows(), &QAbstractItemModel::rowsInserted);

    // Held and not awaited: the listing cannot end while its batches are held back, and awaiting
    // it here would block the test. The task is finished below once the limit is raised.
    QCoro::Task<void> loading = state->_loadDirectory("/");
    ASSERT_TRUE(rowsReach(state, 100));
    EXPECT_EQ(state->currentPath(), "/");
    EXPECT_TRUE(state->isLoading());
    EXPECT_TRUE(state->isListingIncomplete());
    // The first batch replaces the rows of the home folder, which is the one reset this listing
    // may cause.
    EXPECT_EQ(resets.count(), 1);

    // Releases the two remaining batches of 50 and 30, which makes 180 rows with the 100 already
    // shown and gives two insertions.
    engine->batchesAllowed += 2;
    testing_support::await(std::move(loading));
    EXPECT_EQ(state->rows()->rowCount(), 180);
    EXPECT_EQ(resets.count(), 1) << "later batches are inserted, so the view keeps its place";
    EXPECT_EQ(inserts.count(), 2);
    EXPECT_FALSE(state->isLoading());
    EXPECT_FALSE(state->isListingIncomplete());
    EXPECT_EQ(state->files().size(), 180);
    // Row 100 is the first after a0 to a99, so the second batch was added at the end, in the order
    // it was read and without sorting.
    EXPECT_EQ(state->rows()->names().at(100), "b0");
    // The tree takes the folders of the whole listing.
    EXPECT_EQ(treePaths(state->folderTree()).size(), 50);
}

TEST_F(BatchedListingTest, HiddenEntriesOfLaterBatchesStayHidden)
{
    add("1");
    settings->setShowHiddenFiles(false);
    // The hidden entry is in the second batch, so the filter has to work on appended rows as well.
    // Three rows plus "y" are visible at first, and all five after the setting is switched on.
    engine->batchedListings.insert("/big", {names("/big", "a", 3), {entry("/big", ".x", false), entry("/big", "y", false)}});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    testing_support::await(state->_loadDirectory("/big"));
    EXPECT_EQ(state->rows()->names(), QStringList({"a0", "a1", "a2", "y"}));
    settings->setShowHiddenFiles(true);
    EXPECT_EQ(state->rows()->rowCount(), 5);
}

TEST_F(BatchedListingTest, AListingStartedLaterWinsAndStopsTheEarlierOne)
{
    add("1");
    engine->listings.insert("/home/deploy/src", {entry("/home/deploy/src", "lib", true)});
    engine->batchedListings.insert("/big", {names("/big", "a", 100), names("/big", "b", 100), names("/big", "c", 100)});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    engine->batchesAllowed = engine->batchesDelivered + 1;

    QCoro::Task<void> big = state->_loadDirectory("/big");
    ASSERT_TRUE(rowsReach(state, 100));
    // Starts while /big is still held after its first batch. This one completes although the batch
    // allowance is used up, so it overtakes the earlier listing.
    testing_support::await(state->_loadDirectory("/home/deploy/src"));
    EXPECT_EQ(state->currentPath(), "/home/deploy/src");
    EXPECT_EQ(state->rows()->names(), QStringList({"lib"}));

    const int delivered = engine->batchesDelivered;
    engine->batchesAllowed += 2;
    testing_support::await(std::move(big));
    EXPECT_EQ(state->currentPath(), "/home/deploy/src") << "the earlier listing's end changes nothing";
    EXPECT_EQ(state->rows()->names(), QStringList({"lib"}));
    EXPECT_FALSE(state->isLoading());
    // Two more batches were allowed but at most one may arrive, the one that could already be on
    // its way when the earlier listing noticed that it was overtaken. Reading on to the end would
    // waste the connection on rows nobody sees.
    EXPECT_LE(engine->batchesDelivered, delivered + 1) << "the earlier listing was stopped";
}

TEST_F(BatchedListingTest, ARefreshWhileGoingSomewhereListsTheFolderBeingOpened)
{
    add("1");
    engine->batchedListings.insert("/big", {names("/big", "a", 100), names("/big", "b", 100)});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    engine->batchesAllowed = engine->batchesDelivered; // nothing of /big yet

    QCoro::Task<void> going = state->_loadDirectory("/big");
    testing_support::spin(std::chrono::milliseconds(20));
    // The path changes only when the first rows of the new folder arrive, so the home folder is
    // still the current one here.
    EXPECT_EQ(state->currentPath(), "/home/deploy");
    // A finished transfer asks for a refresh while the user is on the way to /big.
    queue->announce(transfer("t1", TransferStatus::completed));
    testing_support::spin(std::chrono::milliseconds(20));
    // The refresh must go to the folder being opened. Listing the current path instead would start
    // a later listing of /home/deploy, which would win and take the user back.
    EXPECT_EQ(engine->callsTo("listDirectory").last().args, QStringList({"/big"}));

    // Lifts the limit for practical purposes, so that both the first listing and the refresh can
    // run to their end.
    engine->batchesAllowed = 1 << 30;
    testing_support::await(std::move(going));
    // Awaiting the first task does not cover the listing that the refresh started, so the loading
    // flag has to be watched as well.
    ASSERT_TRUE(testing_support::waitUntil([state] { return !state->isLoading(); }));
    EXPECT_EQ(state->currentPath(), "/big");
    // Two listings of /big ran, each with 200 entries. The count must be 200 and not 400: the
    // newer one replaces the rows of the older one.
    EXPECT_EQ(state->rows()->rowCount(), 200);
}

TEST_F(BatchedListingTest, AListingThatFailsPartWayBringsBackThePreviousFolder)
{
    add("1");
    engine->batchedListings.insert("/big", {names("/big", "a", 100), names("/big", "b", 100)});
    // The error comes after batches were delivered, unlike a listing refused at the start. Rows of
    // /big may already have taken the place of the old ones, so path and rows must both be put
    // back.
    engine->failAfterBatches.insert("/big", ApiError("IO_ERROR", "Read failed"));
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    testing_support::await(state->_loadDirectory("/big"));
    EXPECT_EQ(state->currentPath(), "/home/deploy");
    EXPECT_EQ(state->rows()->names(), QStringList({".env", "src", "notes.txt", "Backups"}));
    EXPECT_EQ(state->recordedError().value_or(""), "Failed to load directory: Read failed (IO_ERROR)");
    EXPECT_FALSE(state->isLoading());
}

TEST_F(BrowserControllerTest, TheExpandToggle)
{
    add("1");
    engine->listings.insert("/home/deploy/src", {entry("/home/deploy/src", "lib", true)});
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    const QString src = QStringLiteral("/home/deploy/src");
    // Looks the node up anew on each call and returns a copy, because a toggle may replace the
    // tree's items. If the folder is not among the roots the result is an empty item, whose empty
    // child list then fails the size checks.
    const auto node = [&]() -> FolderTreeItem {
        for (const FolderTreeItem &n : state->folderTree())
            if (n.path == src) return n;
        return {};
    };
    // A running count of the listings expected so far. Each ++ in an expectation below adds the
    // one listing that the toggle before it should have caused; the last check has none, as
    // closing a folder lists nothing.
    int listings = engine->callCount("listDirectory");

    // A failing expansion stays marked open, not loading, without children.
    engine->failNext("listDirectory", ApiError("PERMISSION_DENIED", "Permission denied"));
    testing_support::await(state->_handleFolderExpand(src));
    EXPECT_TRUE(node().isExpanded);
    EXPECT_FALSE(node().isLoading);
    EXPECT_TRUE(node().children.isEmpty());
    // The node looks open but the folder is not in the set of expanded ones. That difference is
    // what the next toggle shows: it lists again instead of closing.
    EXPECT_FALSE(state->expandedFolders().contains(src));
    EXPECT_EQ(engine->callCount("listDirectory"), ++listings);

    // The next toggle lists it again.
    testing_support::await(state->_handleFolderExpand(src));
    EXPECT_EQ(engine->callCount("listDirectory"), ++listings);
    EXPECT_TRUE(node().isExpanded);
    ASSERT_EQ(node().children.size(), 1);
    EXPECT_TRUE(state->expandedFolders().contains(src));

    // Then it closes, keeping its children.
    testing_support::await(state->_handleFolderExpand(src));
    EXPECT_FALSE(node().isExpanded);
    EXPECT_EQ(node().children.size(), 1);
    EXPECT_EQ(engine->callCount("listDirectory"), listings);
}

TEST(FolderTreeRules, NodesAreSortedByLowerCasedNameAndKeepTheirExpansion)
{
    const QList<FileItemModel> listing = {
        {"b", "/x/b", FileItemType::directory}, {"file", "/x/file", FileItemType::file},
        {"A", "/x/A", FileItemType::directory}, {"_z", "/x/_z", FileItemType::directory},
        {"C", "/x/C", FileItemType::directory},
    };
    // The second argument names the paths that were open before. The plain file is dropped, which
    // leaves four nodes, sorted by "_z", "a", "b" and "c". Compared without lower-casing, "A" and
    // "C" would come before "_z".
    const QList<FolderTreeItem> nodes = foldertree::nodesOf(listing, {"/x/C"});
    QStringList names;
    for (const FolderTreeItem &n : nodes) names << n.name;
    EXPECT_EQ(names, QStringList({"_z", "A", "b", "C"})); // by code: "_" comes before lower-case letters
    EXPECT_TRUE(nodes[3].isExpanded);
    EXPECT_FALSE(nodes[1].isExpanded);
}

TEST_F(BrowserControllerTest, ACompletedTransferOfThisServerRefreshesTheListing)
{
    add("1");
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    struct Case
    {
        TransferModel record;
        int newListings;
    };
    // Only the completed transfer of server "1" may have changed a folder on display. The others
    // vary one thing each: still running, another server, or failed.
    const Case cases[] = {
        {transfer("t1", TransferStatus::transferring), 0},
        {transfer("t1", TransferStatus::completed), 1},
        {transfer("t2", TransferStatus::completed, "2"), 0},
        {transfer("t3", TransferStatus::failed), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record.id.toStdString() + " " + transferStatusName(c.record.status).toStdString());
        // Counted anew for each case, so the listing caused by one record is not charged to the
        // next.
        const int before = engine->callCount("listDirectory");
        queue->announce(c.record);
        testing_support::spin(std::chrono::milliseconds(20));
        EXPECT_EQ(engine->callCount("listDirectory") - before, c.newListings);
    }
    QStringList ids;
    for (const TransferItemData &row : state->transferRows()) ids << row.id;
    // "t1" was announced twice and has one row, so a later record updates the row with the same
    // id. The one that finished last stands first.
    EXPECT_EQ(ids, QStringList({"t3", "t1"})); // the other server's transfer is not shown
}

TEST_F(BrowserControllerTest, ThePanelOrder)
{
    add("1");
    // Stored in the order: history (oldest first), paused, queued, active.
    queue->history = {transfer("done-new", TransferStatus::completed), transfer("failed-old", TransferStatus::failed),
                      transfer("other", TransferStatus::completed, "2")};
    queue->paused = {transfer("paused", TransferStatus::paused)};
    queue->queued = {transfer("queued", TransferStatus::queued), transfer("pending", TransferStatus::pending)};
    queue->active = {transfer("active", TransferStatus::transferring)};
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    // These two are in none of the queue's lists. The controller has to add them from the signal
    // and sort them in: "connecting" behind the running one, "cancelled" in front of the older
    // finished ones.
    queue->announce(transfer("connecting", TransferStatus::connecting));
    queue->announce(transfer("cancelled", TransferStatus::cancelled));

    QStringList ids;
    QList<TransferItemStatus> statuses;
    // Running transfers come first, then waiting, paused and finished ones. The panel knows fewer
    // states than the queue: connecting counts as active, queued and pending both as pending, and
    // cancelled is shown as failed.
    for (const TransferItemData &row : state->transferRows()) {
        ids << row.id;
        statuses << row.status;
    }
    EXPECT_EQ(ids, QStringList({"active", "connecting", "queued", "pending", "paused", "cancelled", "done-new",
                                "failed-old"}));
    EXPECT_EQ(statuses, QList<TransferItemStatus>({TransferItemStatus::active, TransferItemStatus::active,
                                                   TransferItemStatus::pending, TransferItemStatus::pending,
                                                   TransferItemStatus::paused, TransferItemStatus::failed,
                                                   TransferItemStatus::completed, TransferItemStatus::failed}));

    // The panel's own controls.
    state->transferPauseAll();
    state->transferRetry("cancelled");
    state->transferRemove("done-new");
    state->transferRemove("paused"); // not finished: stays
    EXPECT_EQ(queue->calls, QStringList({"pause active", "pause connecting", "retry cancelled", "remove done-new"}));
    // Of the eight rows only "done-new" is gone. "cancelled" stays after the retry, because the
    // fake queue notes the call without announcing a new state.
    EXPECT_EQ(state->transferRows().size(), 7);

    // Clears more than the completed ones: the cancelled and failed rows go as well, while
    // running, waiting and paused transfers stay. The queue is asked for this server's history
    // only.
    state->clearCompleted();
    EXPECT_EQ(queue->calls.last(), "clearHistory 1");
    ids.clear();
    for (const TransferItemData &row : state->transferRows()) ids << row.id;
    EXPECT_EQ(ids, QStringList({"active", "connecting", "queued", "pending", "paused"}));

    // Not connected: no rows, though the controller keeps following them.
    testing_support::await(state->_handleServerDisconnect("1"));
    EXPECT_TRUE(state->transferRows().isEmpty());
}

namespace {

struct DeleteCase
{
    const char *name;
    // Added in this order, which matters for the target: when "1" is deleted, the route goes to
    // "2", the first that remains, and not to "3".
    QStringList profiles;
    const char *deleted;
    const char *location; // where the route goes; the browser's own when it stays
};

class BrowserDeleteTest : public BrowserControllerTest, public ::testing::WithParamInterface<DeleteCase>
{
};

const DeleteCase deleteCases[] = {
    {"browsed_with_others", {"1", "2", "3"}, "1", "/browser/2"},
    {"browsed_last", {"1"}, "1", "/servers"},
    {"another", {"1", "2"}, "2", "/browser/1"},
};

} // namespace

TEST_P(BrowserDeleteTest, AsksThenRemovesAndLeavesADeletedServer)
{
    const DeleteCase &c = GetParam();
    for (const QString &id : c.profiles) add(id);
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    // The controller is made directly and not by the router, so the test sets the starting
    // location itself. Without it the case that stays on /browser/1 would have nothing to compare
    // with.
    router->go("/browser/1");
    ASSERT_TRUE(testing_support::waitUntil([&] { return router->location() == "/browser/1"; }));

    dialogs->answerConfirm(false);
    // Declining must return false and leave the profiles as they were. The same controller is then
    // asked again, which also shows that a refused deletion leaves nothing behind that blocks the
    // next one.
    EXPECT_FALSE(testing_support::await(state->_handleServerDelete(c.deleted)));
    EXPECT_EQ(servers->servers().size(), c.profiles.size());
    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    EXPECT_EQ(dialogs->confirmRequests()[0].title, "Delete Server");
    EXPECT_EQ(dialogs->confirmRequests()[0].message, "Are you sure you want to delete \"Web " +
                                                         QString::fromUtf8(c.deleted) +
                                                         "\"?\n\nThis action cannot be undone.");

    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(state->_handleServerDelete(c.deleted)));
    EXPECT_EQ(servers->servers().size(), c.profiles.size() - 1);
    // For the browsed server this means that deleting a profile also closes its connection; in the
    // case "another" the server was not open to begin with.
    EXPECT_FALSE(connection->isConnected(c.deleted));
    EXPECT_TRUE(testing_support::waitUntil([&] { return router->location() == QLatin1String(c.location); }))
        << router->location().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserDeleteTest, ::testing::ValuesIn(deleteCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BrowserControllerTest, DisconnectingSaysSoAndEmptiesTheBrowser)
{
    add("1");
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    QSignalSpy messages(VXSnackbar::instance(), &VXSnackbar::messagePosted);
    // Also covers the message: a single one is expected at the end, so this call for a server that
    // is not browsed must not post any.
    testing_support::await(state->_handleServerDisconnect("2")); // another server: nothing
    EXPECT_TRUE(state->isConnected());
    testing_support::await(state->_handleServerDisconnect("1"));
    EXPECT_FALSE(connection->isConnected("1"));
    EXPECT_TRUE(state->showWelcome());
    EXPECT_TRUE(state->folderTree().isEmpty());
    EXPECT_EQ(state->rows()->rowCount(), 0);
    EXPECT_EQ(state->treeModel()->rowCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0][1].toString(), "Disconnected from server");
    EXPECT_EQ(messages[0][3].toInt(), 2000);
}

namespace {

struct ConsoleCase
{
    // Names the protocol case in the test's name. FTP and FTPS are separate cases because both
    // lack the console but are distinct protocol values.
    const char *name;
    Protocol protocol;
    const char *location; // "" : a message instead
};

class BrowserConsoleTest : public BrowserControllerTest, public ::testing::WithParamInterface<ConsoleCase>
{
};

const ConsoleCase consoleCases[] = {
    {"sftp", Protocol::sftp, "/console/1?path=%2Fhome%2Fdeploy%2Fa%20b%25"},
    {"ftp", Protocol::ftp, ""},
    {"ftps", Protocol::ftps, ""},
};

} // namespace

TEST_P(BrowserConsoleTest, NeedsSftp)
{
    const ConsoleCase &c = GetParam();
    // An empty listing is enough: the folder only has to exist for the engine so that it can
    // become the current path. The blank and the percent sign test the encoding: slashes become
    // %2F, the blank %20 and the percent sign %25.
    engine->listings.insert("/home/deploy/a b%", {});
    add("1", c.protocol);
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    testing_support::await(state->_loadDirectory("/home/deploy/a b%"));
    QSignalSpy messages(VXSnackbar::instance(), &VXSnackbar::messagePosted);
    state->openSSHConsole();
    if (*c.location) {
        EXPECT_TRUE(testing_support::waitUntil([&] { return router->location() == c.location; }))
            << router->location().toStdString();
        // The spy was attached after the folder was opened, so an empty list means that opening
        // the console itself posted nothing.
        EXPECT_TRUE(messages.isEmpty());
    } else {
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0][1].toString(), "The SSH console needs an SFTP server. This server uses FTP or FTPS.");
        EXPECT_EQ(messages[0][3].toInt(), 4000);
        EXPECT_FALSE(state->isSshSupported());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserConsoleTest, ::testing::ValuesIn(consoleCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(BrowserControllerTest, SidebarEntriesAndNavigation)
{
    ServerModel favourite = add("1");
    add("2", Protocol::ftps);
    // add() returned a copy, so the flag reaches the list only through updateServer().
    favourite.isFavorite = true;
    testing_support::await(servers->updateServer(favourite, {}));
    State *state = open("1");
    ASSERT_TRUE(settled(state));
    const BrowserServersModel *model = state->serversModel();
    ASSERT_EQ(model->rowCount(), 2);
    // The role is passed as the model's own enum, which keeps the expectations below readable and
    // lets the compiler reject a role of another model.
    const auto at = [model](int row, BrowserServersModel::Role role) { return model->index(row).data(role); };
    EXPECT_EQ(at(0, BrowserServersModel::ServerIdRole).toString(), "1");
    EXPECT_TRUE(at(0, BrowserServersModel::IsSelectedRole).toBool());
    EXPECT_TRUE(at(0, BrowserServersModel::IsConnectedRole).toBool());
    EXPECT_TRUE(at(0, BrowserServersModel::IsFavoriteRole).toBool());
    EXPECT_EQ(at(1, BrowserServersModel::ProtocolRole).toString(), "ftps");
    EXPECT_FALSE(at(1, BrowserServersModel::IsSelectedRole).toBool());
    EXPECT_FALSE(at(1, BrowserServersModel::HasTreeRole).toBool());

    // Run one after the other on the same router. Each target differs from the one before, so the
    // wait cannot succeed on a location left over from the previous action. The last one shows
    // that choosing server "2" only changed the route: this controller still browses "1".
    const std::pair<std::function<void()>, const char *> actions[] = {
        {[&] { state->serverSelect("2"); }, "/browser/2"},
        {[&] { state->serverEdit("2"); }, "/servers/2/edit"},
        {[&] { state->addServer(); }, "/servers/add"},
        {[&] { state->openSettings(); }, "/settings"},
        {[&] { state->openNodeJs(); }, "/nodejs/1"},
    };
    for (const auto &[action, location] : actions) {
        action();
        EXPECT_TRUE(testing_support::waitUntil([&] { return router->location() == QLatin1String(location); }))
            << location << " got " << router->location().toStdString();
    }
}

TEST(FileRows, RolesAreComputedFromTheEntry)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    // A fixed time keeps the relative date stable. The file is dated one day earlier, which gives
    // "Yesterday" whenever the test runs.
    const QDateTime now(QDate(2025, 3, 20), QTime(12, 0));
    // A folder with a picture's ending: the category must come from the entry's type before the
    // name is looked at.
    FileItemModel folder{"photos.jpg", "/p/photos.jpg", FileItemType::directory};
    // The ending is in capitals to show that the category does not depend on case. The size of
    // 2048 bytes is 2 times 1024 and gives "2.0 KB".
    FileItemModel file{"report.PDF", "/p/report.PDF", FileItemType::file, 2048, now.addDays(-1)};
    FileItemModel hidden{".env", "/p/.env", FileItemType::file, 5};
    hidden.isHidden = true;
    FileRowsModel model;
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setFiles({folder, hidden, file}, now);
    EXPECT_EQ(resets.size(), 1);

    const QVariantMap f = model.row(0);
    EXPECT_EQ(f["name"], "photos.jpg");
    EXPECT_EQ(f["category"].toInt(), int(VXFileType::folder));
    // For a folder the size is given as -1 with an empty text, so the view can tell "no size" from
    // an empty file of 0 bytes.
    EXPECT_EQ(f["size"].toLongLong(), -1);
    EXPECT_EQ(f["sizeText"], "");
    EXPECT_EQ(f["modifiedText"], "");
    EXPECT_TRUE(f["isFolder"].toBool());
    const QVariantMap r = model.row(2);
    EXPECT_EQ(r["category"].toInt(), int(VXFileType::document));
    EXPECT_EQ(r["size"].toLongLong(), 2048);
    EXPECT_EQ(r["sizeText"], "2.0 KB");
    EXPECT_EQ(r["modifiedText"], "Yesterday");
    EXPECT_TRUE(model.row(1)["isHidden"].toBool());
    // One past the last row gives an empty map, so a view that asks for a row that has just gone
    // gets no stale data.
    EXPECT_TRUE(model.row(3).isEmpty());

    // A name that would fake a second line is drawn with the line feed visible; actions keep the name.
    model.setFiles({FileItemModel{"a\nb.txt", "/p/a\nb.txt", FileItemType::file}}, now);
    EXPECT_EQ(model.row(0)["name"], "a\nb.txt");
    // The shown name contains a backslash and the letter n, two characters in place of the line
    // feed. The stored name above is unchanged, because an action has to send the real one to the
    // server.
    EXPECT_EQ(model.row(0)["displayName"], "a\\nb.txt");
    model.setFiles({folder, hidden, file}, now);

    model.setShowHidden(false);
    EXPECT_EQ(model.names(), QStringList({"photos.jpg", "report.PDF"}));
    // Row numbers count visible rows: with ".env" hidden, report.PDF moves from row 2 to row 1.
    // Callers must not use them as indexes into the full listing.
    EXPECT_EQ(model.row(1)["name"], "report.PDF");
    // Three calls of setFiles and one of setShowHidden, one reset each. Reading rows causes none.
    EXPECT_EQ(resets.size(), 4);
}

TEST_F(BrowserControllerTest, TheRouteObjectOffersFileActionsOnlyWhileConnected)
{
    add("1");
    FileBrowserScreenWrapper *wrapper = wrap("1", false);
    EXPECT_EQ(wrapper->pageState(), "browser");
    EXPECT_TRUE(wrapper->showWelcome());
    const std::function<void()> actions[] = {
        [&] { wrapper->newFolder(); },          [&] { wrapper->newFile(); },
        [&] { wrapper->fileDelete("notes.txt"); }, [&] { wrapper->fileRename("notes.txt", "b.txt"); },
        [&] { wrapper->fileExtract("a.tar.gz"); }, [&] { wrapper->navigate("/etc"); },
        [&] { wrapper->folderExpand("/home/deploy/src"); }, [&] { wrapper->openSSHConsole(); },
        [&] { wrapper->openNodeJs(); },
    };
    for (const auto &action : actions) action();
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(dialogs->inputRecords().isEmpty());
    QStringList remoteCalls;
    // The connection timeout is a setting on the engine and may be applied before any connection,
    // so it is left out. Whatever else is recorded would mean that an action got through.
    for (const FakeEngine::Call &call : engine->calls)
        if (call.operation != QLatin1String("setConnectionTimeout")) remoteCalls << call.operation;
    EXPECT_EQ(remoteCalls, QStringList());
    // This test never navigates, so the empty location proves that neither the console nor the
    // Node.js page was opened.
    EXPECT_EQ(router->location(), "");

    wrapper->refresh();
    ASSERT_TRUE(settled(wrapper->state()));
    EXPECT_EQ(wrapper->count(), 4);
    EXPECT_EQ(wrapper->row(1)["name"], "src");
    // The answer is scripted before the action that asks. Cancelling is enough here: the test only
    // needs to see that the dialog is now reached, which did not happen before the connection.
    dialogs->cancelInput();
    wrapper->newFolder();
    EXPECT_TRUE(testing_support::waitUntil([&] { return dialogs->inputRecords().size() == 1; }));
}

TEST_F(BrowserControllerTest, ThePanelFoldsAFolderTransferIntoOneRow)
{
    add("1");
    auto groups = std::make_shared<TransferGroups>();
    const QString group = groups->create("1", TransferDirection::download, "photos", "/tmp/photos", "/srv/photos");
    // The group is filled before the wrapper is made, so the very first rows are already folded.
    groups->add(group, "p1");
    groups->add(group, "p2");
    queue->active = {transfer("p1", TransferStatus::transferring)};
    queue->queued = {transfer("single", TransferStatus::queued), transfer("p2", TransferStatus::queued)};
    FileBrowserScreenWrapper *wrapper = wrap("1", true, groups);
    ASSERT_TRUE(settled(wrapper->state()));
    // Three transfers give two rows: p1 and p2 share the group's row, although one is running and
    // the other is still queued. The group stands first, and its row carries the group's id
    // instead of a transfer's.
    ASSERT_EQ(wrapper->transferCount(), 2);
    EXPECT_EQ(wrapper->transfers()->row(0)["id"], group);
    EXPECT_EQ(wrapper->transfers()->row(1)["id"], "single");

    // An action on the group's row applies to each of its transfers.
    wrapper->transferPause(group);
    wrapper->transferCancel("single");
    // The group's id never reaches the queue; it is resolved to its members in the order they were
    // added. "single" belongs to no group and is passed on as it is.
    EXPECT_EQ(queue->calls, QStringList({"pause p1", "pause p2", "cancel single"}));
}

TEST(DroppedFiles, OnlyLocalFilesAreTaken)
{
    // A drop can arrive as a list of URLs or, as tested further down, as a list of strings. Both
    // must give the same paths in the same order, with the web address left out and the folder
    // kept.
    const QList<QUrl> urls{QUrl::fromLocalFile("/home/me/a b.txt"), QUrl("https://example.org/x"),
                           QUrl::fromLocalFile("/home/me/dir")};
    const QStringList expected{"/home/me/a b.txt", "/home/me/dir"};
    EXPECT_EQ(FileBrowserScreenWrapper::localPathsOf(QVariant::fromValue(urls)), expected);
    // In text form the blank is written as %20 and has to be decoded, otherwise the path would
    // name a file that does not exist.
    const QVariantList texts{"file:///home/me/a%20b.txt", "https://example.org/x", "file:///home/me/dir"};
    EXPECT_EQ(FileBrowserScreenWrapper::localPathsOf(texts), expected);
    // A drop without any data gives an empty list, so callers need no check of their own before
    // looping over the result.
    EXPECT_TRUE(FileBrowserScreenWrapper::localPathsOf(QVariant()).isEmpty());
}
