// The server list without a window: the cards' wording (relative times, the
// error or last-connected line, the protocol look), the cards following the
// list and the connection states, and the wrapper's actions (navigation,
// delete after a confirmation, the empty state at once).
#include "core/router/approuter.h"
#include "core/servers/serverconnectionstates.h"
#include "core/servers/serversynchooks.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/servers/connectionservice.h"
#include "features/servers/serverslistscreenwrapper.h"
#include "features/servers/serversnotifier.h"
#include "l10n/applocalizations.h"
#include "scripteddialogpresenter.h"
#include "serverstestfixture.h"

namespace {

// A fixed local noon. The wording functions take the current time as an argument and the wrapper
// takes a clock, so the expected texts do not depend on when the test runs.
const QDateTime now(QDate(2025, 3, 20), QTime(12, 0, 0));

// create() derives the id from the clock, so two profiles made within one millisecond would share
// it. The id is set by hand to keep rows apart and to let tests address a server by a known key.
ServerModel profile(const QString &id, Protocol protocol = Protocol::sftp)
{
    ServerModel s = ServerModel::create("Web " + id, "host-" + id, 22, "deploy", protocol, AuthMethod::password);
    s.id = id;
    return s;
}

} // namespace

TEST(ServerListItems, LastConnectedWording)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    // The rows sit on the edges between units. 59 seconds is still "Just now" and 60 is the first
    // minute; 61 minutes is cut down to 1h, and 6 days 23 hours to 6d. Eight days back from 20
    // March is 12 March, shown as a date.
    const std::pair<qint64, const char *> cases[] = {
        {0, "Just now"},
        {59, "Just now"},
        {60, "1m ago"},
        {61 * 60, "1h ago"},
        {23 * 3600 + 59 * 60, "23h ago"},
        {6 * 86400 + 23 * 3600, "6d ago"},
        {8 * 86400, "3/12/2025"},
        {-30, "Just now"}, // a clock set back
    };
    for (const auto &[secondsAgo, text] : cases)
        EXPECT_EQ(formatLastConnected(now.addSecs(-secondsAgo), now), QLatin1String(text)) << secondsAgo;
    // Fifteen days back, with a single-digit month and day: neither is padded with a zero.
    EXPECT_EQ(formatLastConnected(QDateTime(QDate(2025, 3, 5), QTime(9, 0)), now), "3/5/2025");
}

TEST(ServerListItems, TheLineUnderTheAddressAndTheProtocolLook)
{
    AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
    ServerListItem item;
    // 120 seconds before the fixed time, hence "2m ago". The same item is then changed step by
    // step, so each expectation builds on the fields set before it.
    item.lastConnected = now.addSecs(-120);
    item.connectionState = ConnectionState::error;
    EXPECT_EQ(detailLine(item, now).text, "Last connected: 2m ago"); // an error without message
    EXPECT_FALSE(detailLine(item, now).isError);
    item.errorMessage = QStringLiteral("Authentication failed (AUTH_FAILED)");
    EXPECT_EQ(detailLine(item, now).text, "Authentication failed (AUTH_FAILED)");
    EXPECT_TRUE(detailLine(item, now).isError);
    item.connectionState = ConnectionState::connected; // a message left from an older state is not shown
    EXPECT_FALSE(detailLine(item, now).isError);
    // With neither an error to show nor a last connection, the line is empty text.
    item.lastConnected.reset();
    item.connectionState = ConnectionState::disconnected;
    EXPECT_EQ(detailLine(item, now).text, "");

    // The lookup ignores case: "SFTP" and "sftp" lead to the same entry, as "Ftps" does for its
    // own. A name outside the three protocols gets the cloud icon.
    EXPECT_EQ(protocolLook(QStringLiteral("SFTP")).icon, "lock");
    EXPECT_EQ(protocolLook(QStringLiteral("sftp")).color, QColor(0x58, 0xA6, 0xFF));
    EXPECT_EQ(protocolLook(QStringLiteral("Ftps")).icon, "shield");
    EXPECT_EQ(protocolLook(QStringLiteral("ftp")).color, QColor(0xD2, 0x99, 0x22));
    EXPECT_EQ(protocolLook(QStringLiteral("webdav")).icon, "cloud");
}

namespace {

class ServersListWrapperTest : public RegistryTest
{
protected:
    // The base class runs first. The fake engine and the signed-out hooks are registered before
    // the first service is fetched, so services built from the registry find them instead of the
    // real ones.
    void SetUp() override
    {
        RegistryTest::SetUp();
        AppLocalizations::instance().setPreferredLocale(QStringLiteral("en"));
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(std::make_shared<FakeEngine>()));
        registry.set(serverSyncHooksProvider,
                     std::shared_ptr<ServerSyncHooks>(std::make_shared<SignedOutServerSyncHooks>()));
        router = std::make_unique<AppRouter>(nullptr);
        router->setSignInStatus([] { return SignInStatus::signedIn; });
        servers = registry.get(serversProvider);
        // The list is loaded before the wrapper exists, so each test starts from a loaded, empty
        // list and not from the loading state.
        testing_support::await(servers->list());
        ServersListScreenWrapper::Uses uses;
        uses.servers = servers;
        uses.states = registry.get(serverConnectionStatesProvider);
        uses.connection = registry.get(connectionServiceProvider);
        uses.router = router.get();
        uses.dialogs = dialogs;
        // The same instant the profiles are dated against, which makes a card's relative time
        // predictable.
        uses.clock = [] { return now; };
        wrapper = std::make_unique<ServersListScreenWrapper>(uses);
    }
    // The wrapper holds the router as a raw pointer, so it must go first. The notifier reference
    // is dropped before the base class takes down the registry.
    void TearDown() override
    {
        wrapper.reset();
        router.reset();
        servers.reset();
        RegistryTest::TearDown();
    }
    // Reads a card the way a view does, through the model's data() and a role, so the tests cover
    // what is displayed and not the wrapper's internals.
    QVariant role(int row, ServerListModel::Role r) const
    {
        return wrapper->servers()->data(wrapper->servers()->index(row), r);
    }
    void add(const ServerModel &s) { testing_support::await(servers->addServer(s, {})); }

    std::unique_ptr<AppRouter> router;
    std::shared_ptr<ServersNotifier> servers;
    // Shared with the wrapper: the test scripts the answers and later reads the requests from the
    // same object.
    std::shared_ptr<ScriptedDialogPresenter> dialogs = std::make_shared<ScriptedDialogPresenter>();
    std::unique_ptr<ServersListScreenWrapper> wrapper;
};

} // namespace

TEST_F(ServersListWrapperTest, CardsFollowTheListAndTheConnectionStates)
{
    EXPECT_TRUE(wrapper->isEmpty());
    add(profile("1"));
    ServerModel ftps = profile("2", Protocol::ftps);
    ftps.port = 2121;
    ftps.isFavorite = true;
    // 3600 * 5 = 18000 seconds before the fixed clock, which the card words as "5h ago".
    ftps.lastConnected = IsoDateTime::fromDateTime(now.addSecs(-3600 * 5));
    add(ftps);
    ASSERT_EQ(wrapper->servers()->rowCount(), 2);
    EXPECT_FALSE(wrapper->isEmpty());
    EXPECT_EQ(role(1, ServerListModel::AddressRole).toString(), "host-2:2121");
    EXPECT_EQ(role(1, ServerListModel::ProtocolLabelRole).toString(), "FTPS");
    EXPECT_TRUE(role(1, ServerListModel::IsFavoriteRole).toBool());
    EXPECT_EQ(role(1, ServerListModel::DetailRole).toString(), "Last connected: 5h ago");
    EXPECT_EQ(role(0, ServerListModel::ConnectionStateRole).toInt(), int(ConnectionState::disconnected));

    auto states = registry.get(serverConnectionStatesProvider);
    // Just the connection state changes here, not the list. The card must pick it up at once,
    // without a reload.
    states->setConnectionState("1", ConnectionState::connecting);
    EXPECT_EQ(role(0, ServerListModel::ConnectionStateRole).toInt(), int(ConnectionState::connecting));
    states->setConnectionState("1", ConnectionState::error, QStringLiteral("Connection refused (CONNECT_FAILED)"));
    EXPECT_EQ(role(0, ServerListModel::DetailRole).toString(), "Connection refused (CONNECT_FAILED)");
    EXPECT_TRUE(role(0, ServerListModel::DetailIsErrorRole).toBool());
    // Set without a message, so the error text of the previous state no longer applies.
    states->setConnectionState("1", ConnectionState::connected);
    EXPECT_TRUE(role(0, ServerListModel::IsConnectedRole).toBool());
    EXPECT_EQ(role(0, ServerListModel::StateTextRole).toString(), "Connected");
}

TEST_F(ServersListWrapperTest, DeleteAsksFirstAndTheLastOneLeavesTheEmptyState)
{
    add(profile("1"));
    // The answer is scripted before the call, because the dialog is shown and answered while
    // removeServer() is being awaited.
    dialogs->answerConfirm(false);
    EXPECT_FALSE(testing_support::await(wrapper->removeServer("1")));
    EXPECT_EQ(servers->servers().size(), 1);
    ASSERT_EQ(dialogs->confirmRequests().size(), 1);
    EXPECT_EQ(dialogs->confirmRequests()[0].title, "Delete Server");
    EXPECT_TRUE(dialogs->confirmRequests()[0].message.startsWith("Are you sure you want to delete \"Web 1\"?"));

    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(wrapper->removeServer("1")));
    EXPECT_TRUE(servers->servers().isEmpty());
    // Read straight after the await, with no further turn of the event loop: the row and the empty
    // state must already be right when removeServer() finishes.
    EXPECT_EQ(wrapper->servers()->rowCount(), 0);
    EXPECT_TRUE(wrapper->isEmpty());
    // False also stands for an id that is not in the list, so a caller cannot take it to mean that
    // the user declined.
    EXPECT_FALSE(testing_support::await(wrapper->removeServer("unknown")));
}

TEST_F(ServersListWrapperTest, ActionsNavigate)
{
    add(profile("7"));
    // Seven distinct targets. Since each differs from the one before, a location left over from
    // the previous action cannot satisfy the wait below.
    const std::pair<std::function<void()>, const char *> cases[] = {
        {[&] { wrapper->open("7"); }, "/browser/7"},
        {[&] { wrapper->edit("7"); }, "/servers/7/edit"},
        {[&] { wrapper->add(); }, "/servers/add"},
        {[&] { wrapper->settings(); }, "/settings"},
        {[&] { wrapper->transfers(); }, "/transfers"},
        {[&] { wrapper->changePassword(); }, "/change-password"},
        {[&] { wrapper->recoveryKey(); }, "/recovery-key-setup"},
    };
    for (const auto &[action, location] : cases) {
        action();
        // The location may change after the action has returned, so the test waits for it instead
        // of comparing at once.
        EXPECT_TRUE(testing_support::waitUntil([&] { return router->location() == QLatin1String(location); }))
            << location << " got " << router->location().toStdString();
    }
}

TEST_F(ServersListWrapperTest, SignOutAsksThenSignsOutAndGoesToSignIn)
{
    int signedOut = 0;
    // A second wrapper is built because the account callbacks are handed over at construction and
    // the fixture's wrapper has none. It shares the fixture's services, router and dialogs.
    ServersListScreenWrapper::Uses uses;
    uses.servers = servers;
    uses.states = registry.get(serverConnectionStatesProvider);
    uses.connection = registry.get(connectionServiceProvider);
    uses.router = router.get();
    uses.dialogs = dialogs;
    uses.account.signedIn = [] { return true; };
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure must outlive the task. Here it is stored in objects that last until the end of
    // the test.
    uses.account.signOut = [this, &signedOut]() -> QCoro::Task<void> {
        ++signedOut;
        // The status flips inside the sign-out itself, so the router already sees a signed-out
        // user when the wrapper moves on to the sign-in page.
        router->setSignInStatus([] { return SignInStatus::signedOut; });
        co_return;
    };
    ServersListScreenWrapper w(uses);
    EXPECT_TRUE(w.signedIn());
    // Starts from a page other than /login, so the final location is the result of signing out.
    router->go("/servers");
    testing_support::waitUntil([&] { return router->location() == "/servers"; });
    dialogs->answerConfirm(false);
    EXPECT_FALSE(testing_support::await(w.signOutNow()));
    EXPECT_EQ(signedOut, 0);
    dialogs->answerConfirm(true);
    EXPECT_TRUE(testing_support::await(w.signOutNow()));
    EXPECT_EQ(signedOut, 1);
    EXPECT_TRUE(testing_support::waitUntil([&] { return router->location() == "/login"; }));
}

namespace {
// Counts nothing; declines every identity.
class DecliningPresenter : public TrustPromptPresenter
{
public:
    QCoro::Task<bool> show(QPointer<QObject>, TrustChallenge) override { co_return false; }
};
} // namespace

// g++ 12 destroyed temporaries of a co_await's full-expression twice: each
// test or list connection released the services it used once too often, until
// one of them was freed while still in use.
TEST_F(ServersListWrapperTest, TestsAndConnectionsKeepTheirServicesAlive)
{
    auto presenter = std::make_shared<DecliningPresenter>();
    registry.set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(presenter));
    const auto connection = registry.get(connectionServiceProvider);
    add(profile("1"));
    // Baselines are taken after the setup, because the registry and the wrapper may hold
    // references of their own. The test is about the difference, not the absolute count.
    const long presenterUses = presenter.use_count();
    const long connectionUses = connection.use_count();
    // Three rounds of both entry points, so a reference lost or leaked on each pass adds up in the
    // counts.
    for (int i = 0; i < 3; ++i) {
        ServerTestForm form;
        form.password = QStringLiteral("pw");
        const ServerModel s = profile("probe");
        testing_support::await(_testServerConnection(QPointer<QObject>(wrapper.get()), connection, s, form));
        testing_support::await(wrapper->testServer("1"));
    }
    // Lets work still queued in the event loop finish and drop its references before the counts
    // are compared.
    testing_support::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(presenter.use_count(), presenterUses);
    EXPECT_EQ(connection.use_count(), connectionUses);
}
