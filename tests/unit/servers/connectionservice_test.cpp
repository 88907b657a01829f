// ConnectionService, ServerSession and _testServerConnection over the fake engine.
#include "core/secrets/keychainservice.h"
#include "core/servers/notconnectederror.h"
#include "core/servers/serverconnectionstates.h"
#include "core/servers/serversession.h"
#include "core/trust/trustchallengeexception.h"
#include "core/trust/trustpromptpresenter.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/servers/connectionservice.h"
#include "features/servers/serversnotifier.h"
#include "scriptedtrustpresenter.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

#include <QSignalSpy>
#include <tuple>

namespace {

// Every field but the id follows from the arguments, so a test can add profile("1") and later pass
// a second profile("1") to connect. The id is set by hand because the stored secrets, the states
// and the events are looked up by it.
ServerModel profile(const QString &id, Protocol protocol = Protocol::sftp, AuthMethod method = AuthMethod::password)
{
    ServerModel s = ServerModel::create("Web " + id, "host-" + id, 22, "deploy", protocol, method);
    s.id = id;
    return s;
}

// Wires a real ConnectionService to a fake engine and a scripted trust prompt. Tests queue engine
// results or failures, call the service, and then compare the recorded engine calls, events,
// states and log lines.
class ConnectionServiceTest : public RegistryTest
{
protected:
    // The order matters: the base sets up the registry, then the fakes go in, and only then is the
    // service fetched, so that it is built on the fakes.
    void SetUp() override
    {
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        // The provider holds a pointer to the base type, while the fixture keeps the FakeEngine
        // pointer to script it and to read its calls.
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        presenter = std::make_shared<ScriptedTrustPresenter>(registry.get(trustedHostsProvider));
        registry.set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(presenter));
        servers = registry.get(serversProvider);
        // The list is loaded before any test adds a server to it.
        testing_support::await(servers->list());
        states = registry.get(serverConnectionStatesProvider);
        service = registry.get(connectionServiceProvider);
        // Events are collected from the first one on, as the listener is attached before a test
        // can call the service.
        QObject::connect(service.get(), &ConnectionService::connectionEvent,
                         [this](const ConnectionEvent &e) { events.append(e); });
    }

    // Secrets go in through the notifier, because connect takes only the profile and reads the
    // password and the pass phrase from the store itself.
    void add(const ServerModel &s, std::optional<QString> password = std::nullopt,
             std::optional<QString> passphrase = std::nullopt)
    {
        testing_support::await(servers->addServer(s, {.password = password, .keyPassphrase = passphrase}));
    }
    // Events arrive after the call that caused them, so the tests must wait. The extra 20 ms give
    // a surplus event the time to arrive, so that a comparison with the full list would catch it.
    void settle(int expectedEvents)
    {
        testing_support::waitUntil([&] { return events.size() >= expectedEvents; });
        testing_support::spin(std::chrono::milliseconds(20));
    }
    // For tests that care about the order of events but not about their ids or messages.
    QList<ConnectionEvent::Type> eventTypes() const
    {
        QList<ConnectionEvent::Type> types;
        for (const auto &e : events) types << e.type;
        return types;
    }

    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<ScriptedTrustPresenter> presenter;
    std::shared_ptr<ServersNotifier> servers;
    std::shared_ptr<ServerConnectionStates> states;
    std::shared_ptr<ConnectionService> service;
    // In order of delivery. Tests that connect several times clear it in between, since settle
    // counts from the start of the list.
    QList<ConnectionEvent> events;
};

using Type = ConnectionEvent::Type;

} // namespace

TEST_F(ConnectionServiceTest, AConnectOpensTheServerAndStampsLastConnected)
{
    add(profile("1"), QString("pw-1"));
    // The profile carries no password. The "pw-1" seen below comes from the store.
    EXPECT_TRUE(testing_support::await(service->connect(profile("1"))));
    settle(2);
    EXPECT_EQ(eventTypes(), QList<Type>({Type::connecting, Type::connected}));
    const ConnectionParams params = service->session().params();
    EXPECT_EQ(service->session().currentServerId(), QString("1"));
    EXPECT_EQ(params.protocol, "sftp");
    EXPECT_EQ(params.password, "pw-1");
    EXPECT_EQ(params.keyPath, std::nullopt);
    EXPECT_TRUE(service->isConnected("1"));
    EXPECT_EQ(service->connectedServerId(), QString("1"));

    // The engine was asked with the same password that the session now holds.
    const auto call = engine->callsTo("testConnection").first();
    EXPECT_EQ(call.conn.password, "pw-1");
    EXPECT_EQ(call.conn.keyPath, std::nullopt);

    // The time stamp is not yet sure to be there when connect returns, so the test waits for it.
    testing_support::waitUntil([&] { return servers->servers().first().lastConnected.has_value(); });
    EXPECT_TRUE(servers->servers().first().lastConnected.has_value());
    EXPECT_EQ(states->stateOf("1"), ConnectionState::connected);
    EXPECT_TRUE(logged(LogLevel::info, "Connecting to Web 1 (sftp://deploy@host-1:22)"));
    EXPECT_TRUE(logged(LogLevel::info, "Connected to Web 1 (latency: 7ms)"));
    // The password must not show up in any log line.
    EXPECT_FALSE(loggedContaining("pw-1"));
}

TEST_F(ConnectionServiceTest, KeyAuthenticationRules)
{
    struct Case
    {
        const char *what;
        Protocol protocol;
        std::optional<QString> keyPath;
        bool expectConnected;
        // A null pointer marks the rows that must fail before the engine is asked.
        const char *expectOperation; // nullptr: the engine is not called
    };
    const Case cases[] = {
        {"key over SFTP", Protocol::sftp, QString("  /keys/id_ed25519  "), true, "testConnection"},
        {"key over FTP falls back to the password", Protocol::ftp, QString("/keys/id"), true, "testConnection"},
        {"key over FTPS falls back to the password", Protocol::ftps, QString("/keys/id"), true, "testConnection"},
        {"path of spaces", Protocol::sftp, QString("   "), false, nullptr},
        {"no path", Protocol::sftp, std::nullopt, false, nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString id = QString::number(++n);
        ServerModel s = profile(id, c.protocol, AuthMethod::privateKey);
        s.privateKeyPath = c.keyPath;
        add(s, QString("secret-pw"));
        // Adding the server and the row before may have left traces. Only what this connect does
        // is to be counted.
        engine->calls.clear();
        events.clear();
        lines.clear();
        EXPECT_EQ(testing_support::await(service->connect(s)), c.expectConnected) << c.what;
        settle(2);
        // SFTP with a key but no usable path, where a path of spaces counts as none. The service
        // must not quietly try the password instead, so no engine call may be seen.
        if (!c.expectOperation) {
            EXPECT_TRUE(engine->calls.isEmpty()) << c.what;
            ASSERT_EQ(eventTypes(), QList<Type>({Type::connecting, Type::error})) << c.what;
            EXPECT_EQ(events.last().message,
                      "Private key authentication is configured but no private key file is set. Edit the server and "
                      "select a key file.");
            EXPECT_TRUE(logged(LogLevel::warning, "Cannot connect to " + s.name + ": " + events.last().message));
            // The same text reaches the listener, the log and the state of the server.
            EXPECT_EQ(states->state().value(id).errorMessage, events.last().message);
            continue;
        }
        ASSERT_EQ(engine->calls.size(), 1) << c.what;
        EXPECT_EQ(engine->calls.first().operation, c.expectOperation) << c.what;
        // The warning belongs to the FTP and FTPS rows, where the key is dropped. With SFTP it
        // must not appear.
        const bool warned =
            logged(LogLevel::warning, "Private key auth is only supported for SFTP; using password for " + s.name);
        EXPECT_EQ(warned, c.protocol != Protocol::sftp) << c.what;
        const ConnectionParams params = service->session().params();
        EXPECT_EQ(engine->calls.first().conn.password, "secret-pw");
        if (c.protocol == Protocol::sftp) {
            // The spaces around the stored path are trimmed, both for the engine and for the
            // session.
            EXPECT_EQ(engine->calls.first().conn.keyPath, QString("/keys/id_ed25519"));
            // No pass phrase stored: the password stands in for it.
            EXPECT_EQ(engine->calls.first().conn.keyPassphrase, QString("secret-pw"));
            EXPECT_EQ(params.keyPath, QString("/keys/id_ed25519"));
            EXPECT_EQ(params.keyPassphrase, QString("secret-pw"));
        } else {
            // The dropped key must not linger in the parameters, or later transfers would be
            // handed a key that the test did not use.
            EXPECT_EQ(engine->calls.first().conn.keyPath, std::nullopt);
            EXPECT_EQ(params.keyPath, std::nullopt);
            EXPECT_EQ(params.keyPassphrase, std::nullopt);
        }
    }
}

TEST_F(ConnectionServiceTest, FailuresBecomeErrorEvents)
{
    add(profile("1"));
    // A queued result is used by the next connection test: here the engine answers, but with a
    // refusal.
    engine->testResults.push_back({false, "Permission denied", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_FALSE(testing_support::await(service->connect(profile("1"))));
    settle(2);
    EXPECT_EQ(events.last(), ConnectionEvent::error("1", "Permission denied"));
    EXPECT_TRUE(logged(LogLevel::warning, "Connection test failed: Permission denied"));
    EXPECT_EQ(states->state().value("1").errorMessage, QString("Permission denied"));
    // A failed connect opens no session, so there are no parameters to read.
    EXPECT_THROW(service->session().params(), NotConnectedError);

    // The engine not loaded: every call fails at once.
    events.clear();
    // This time the engine throws instead of answering. The caller still gets false, and the
    // exception ends up as the message of the error event, with its code in brackets.
    engine->failNext("testConnection", ApiError::notInitialized());
    EXPECT_FALSE(testing_support::await(service->connect(profile("1"))));
    settle(2);
    EXPECT_EQ(events.last(), ConnectionEvent::error("1", "The transfer engine is not initialised (NOT_INITIALIZED)"));
    // An exception is logged as an error, a refusal by the server only as a warning.
    EXPECT_TRUE(logged(LogLevel::error, "Failed to connect to Web 1"));

    // Connected after an error clears the message.
    events.clear();
    // Neither a queued result nor a failure is left, so the fake engine succeeds.
    EXPECT_TRUE(testing_support::await(service->connect(profile("1"))));
    settle(2);
    EXPECT_EQ(states->state().value("1").connectionState, ConnectionState::connected);
    EXPECT_EQ(states->state().value("1").errorMessage, std::nullopt);
}

TEST_F(ConnectionServiceTest, AnUnknownHostKeyRaisesAChallengeAndLeavesTheStateConnecting)
{
    add(profile("1"));
    // Gives the host a key that nobody has accepted so far.
    engine->setIdentity("host-1", 22, {"ssh", "SHA256:k", "ssh-ed25519"});
    // An open trust decision is neither success nor failure, so connect throws rather than
    // returning false, and the exception carries what a prompt has to show.
    try {
        testing_support::await(service->connect(profile("1")));
        FAIL();
    } catch (const TrustChallengeException &e) {
        EXPECT_EQ(e.challenge().kind, TrustChallengeKind::unknownHostKey);
        EXPECT_EQ(e.challenge().fingerprint, "SHA256:k");
        EXPECT_EQ(e.message(), "The server's host key is not trusted yet");
    }
    // Waiting beyond the first event shows that no error event follows. The state stays at
    // connecting because nothing has been decided yet.
    settle(1);
    EXPECT_EQ(eventTypes(), QList<Type>({Type::connecting}));
    EXPECT_EQ(states->stateOf("1"), ConnectionState::connecting);
    EXPECT_TRUE(logged(LogLevel::info, "Connection needs a trust decision: HOST_KEY_UNKNOWN"));
    EXPECT_FALSE(service->isConnected("1"));
}

TEST_F(ConnectionServiceTest, ConnectionTests)
{
    const ServerModel s = profile("1");
    // The password is passed in, so unsaved form values can be tested. The profile was never added
    // to the list.
    EXPECT_EQ(testing_support::await(service->testConnection(s, "pw")),
              (ConnectionTestResult{true, "Connection successful"}));
    EXPECT_TRUE(logged(LogLevel::info, "Testing connection to host-1:22"));

    engine->testResults.push_back({false, "Permission denied", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_EQ(testing_support::await(service->testConnection(s, "bad")),
              (ConnectionTestResult{false, "Permission denied"}));

    // An engine exception becomes a failed result with its code in brackets, so callers need not
    // catch it.
    engine->failNext("testConnection", ApiError("KEY_INVALID", "Cannot read the key"));
    EXPECT_EQ(testing_support::await(service->testConnectionWithKey(s, "/k", std::nullopt)),
              (ConnectionTestResult{false, "Cannot read the key (KEY_INVALID)"}));
    EXPECT_TRUE(logged(LogLevel::info, "Testing SSH key connection to host-1:22"));

    // Set last, because from here on each test of this host meets an unknown key. That is the one
    // case that leaves as an exception, from both kinds of test.
    engine->setIdentity("host-1", 22, {"ssh", "SHA256:k", "ssh-ed25519"});
    EXPECT_THROW(testing_support::await(service->testConnection(s, "pw")), TrustChallengeException);
    EXPECT_THROW(testing_support::await(service->testConnectionWithKey(s, "/k", QString("pp"))),
                 TrustChallengeException);
    EXPECT_TRUE(events.isEmpty()); // tests announce nothing
}

// The editor's test has three outcomes: true, false when the engine gives no usable message, and a
// ConnectionTestFailure when there is a message to show. A trust challenge is dealt with inside,
// by the presenter.
TEST_F(ConnectionServiceTest, TheEditorsTestRunsInsideTheTrustGate)
{
    QObject screen;
    const ServerModel s = profile("1");
    struct Case
    {
        const char *what;
        engine::ConnectionTestResult result;
        // A message of spaces counts as none, so that row expects false and not an exception with
        // a blank text.
        std::optional<bool> expect; // none: ConnectionTestFailure
    };
    const Case cases[] = {
        {"success", {true, "ok", 3, std::nullopt, std::nullopt}, true},
        {"failure with an empty message", {false, "", std::nullopt, std::nullopt, std::nullopt}, false},
        {"failure with a blank message", {false, "   ", std::nullopt, std::nullopt, std::nullopt}, false},
        {"failure with a message",
         {false, "Permission denied", std::nullopt, std::nullopt, std::nullopt},
         std::nullopt},
    };
    for (const Case &c : cases) {
        engine->testResults.push_back(c.result);
        auto run = _testServerConnection(&screen, service, s, ServerTestForm{false, {}, "pw"});
        if (c.expect) {
            EXPECT_EQ(testing_support::await(std::move(run)), *c.expect) << c.what;
        } else {
            try {
                testing_support::await(std::move(run));
                // Reached only if the task did not throw. ADD_FAILURE records it and lets the
                // remaining rows run.
                ADD_FAILURE() << c.what;
            } catch (const ConnectionTestFailure &e) {
                EXPECT_EQ(e.message(), "Permission denied");
            }
        }
    }

    // With a key and a path: the key test, the password field as pass phrase.
    engine->calls.clear();
    EXPECT_TRUE(
        testing_support::await(_testServerConnection(&screen, service, s, ServerTestForm{true, "/k/id", "pp"})));
    // Both kinds of test end in the same engine operation and differ only in the parameters.
    EXPECT_EQ(engine->calls.first().operation, "testConnection");
    EXPECT_EQ(engine->calls.first().conn.protocol, "sftp");
    EXPECT_EQ(engine->calls.first().conn.keyPath, QString("/k/id"));
    EXPECT_EQ(engine->calls.first().conn.keyPassphrase, QString("pp"));
    EXPECT_EQ(engine->calls.first().conn.password, ""); // the form's key alone
    // A key form without a path tests with the password.
    engine->calls.clear();
    EXPECT_TRUE(testing_support::await(_testServerConnection(&screen, service, s, ServerTestForm{true, "", "pw"})));
    EXPECT_EQ(engine->calls.first().operation, "testConnection");
    EXPECT_EQ(engine->calls.first().conn.keyPath, std::nullopt);
    EXPECT_EQ(engine->calls.first().conn.password, "pw");

    // An unknown host: the prompt, then the test once more.
    presenter->script = {ScriptedTrustPresenter::Answer::accept};
    engine->setIdentity("host-1", 22, {"ssh", "SHA256:k", "ssh-ed25519"});
    engine->calls.clear();
    EXPECT_TRUE(testing_support::await(_testServerConnection(&screen, service, s, ServerTestForm{false, {}, "pw"})));
    EXPECT_EQ(presenter->shown.size(), 1);
    // The first call meets the unknown key, the second runs after the prompt was accepted.
    EXPECT_EQ(engine->callCount("testConnection"), 2);
}

TEST_F(ConnectionServiceTest, Disconnecting)
{
    // Without a connection there is nothing to announce. No event can be waited for here, so the
    // test lets the event loop run for a fixed time.
    service->disconnectCurrent();
    testing_support::spin(std::chrono::milliseconds(20));
    EXPECT_TRUE(events.isEmpty());

    add(profile("1"));
    testing_support::await(service->connect(profile("1")));
    settle(2);
    service->disconnectCurrent();
    // The third event follows connecting and connected.
    settle(3);
    EXPECT_EQ(events.last(), ConnectionEvent::disconnected("1"));
    EXPECT_FALSE(service->connectedServerId().has_value());
    EXPECT_EQ(states->stateOf("1"), ConnectionState::disconnected);
    EXPECT_TRUE(logged(LogLevel::info, "Disconnecting from server 1"));
    EXPECT_TRUE(logged(LogLevel::info, "Disconnected from server 1"));
    // After a disconnect the session refuses to hand out the old parameters, so they cannot be
    // used by mistake.
    try {
        service->session().params();
        FAIL();
    } catch (const NotConnectedError &e) {
        EXPECT_STREQ(e.what(), "Bad state: Not connected to any server");
    }
}

TEST_F(ConnectionServiceTest, EventsReachEveryListenerAfterTheCallMovedOn)
{
    add(profile("1"));
    QList<ConnectionEvent> second;
    // A second listener beside the one of the fixture, to compare what both receive.
    QObject::connect(service.get(), &ConnectionService::connectionEvent,
                     [&](const ConnectionEvent &e) { second.append(e); });
    // An engine that answers at once lets the call get far without waiting. An event emitted
    // directly would then already be in the list at the next check.
    engine->completeAtOnce = true;
    auto task = service->connect(profile("1"));
    EXPECT_TRUE(events.isEmpty()); // not delivered inside the call
    EXPECT_TRUE(testing_support::await(std::move(task)));
    settle(2);
    // Both saw the same events in the same order.
    EXPECT_EQ(events, second);
}

// Opening a server reads each secret it needs once, and the session keeps what was tested. A
// second read could return something else than the engine had accepted.
TEST_F(ConnectionServiceTest, AnOpenReadsEachSecretOnceAndKeepsTheParametersItTested)
{
    struct Case
    {
        const char *what;
        Protocol protocol;
        AuthMethod method;
        std::optional<QString> storedPassphrase;
        // One read for the password, and one more for the pass phrase if the key is really used.
        // That is why a stored pass phrase does not raise the count for password logins or for
        // FTPS.
        int expectReads;
        std::optional<QString> expectKeyPath, expectPassphrase;
    };
    const Case cases[] = {
        {"password", Protocol::sftp, AuthMethod::password, QString("unused"), 1, std::nullopt, std::nullopt},
        {"key with a pass phrase", Protocol::sftp, AuthMethod::privateKey, QString("ph-secret"), 2, QString("/k/id"),
         QString("ph-secret")},
        {"key, empty pass phrase: the password", Protocol::sftp, AuthMethod::privateKey, QString(""), 2,
         QString("/k/id"), QString("pw")},
        {"key over FTPS: the password only", Protocol::ftps, AuthMethod::privateKey, QString("ph-secret"), 1,
         std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const Case &c : cases) {
        ServerModel s = profile(QString::number(++n), c.protocol, c.method);
        s.privateKeyPath = QString(" /k/id ");
        add(s, QString("pw"), c.storedPassphrase);
        // Written straight into the store, so that the row meets an entry that exists but is
        // empty, whatever addServer does with an empty text.
        if (c.storedPassphrase && c.storedPassphrase->isEmpty())
            secrets->values.insert(KeychainService::passphraseKey(s.id), "");
        engine->calls.clear();
        // Reset after the add, so that only reads made by connect count.
        secrets->reads = 0;
        ASSERT_TRUE(testing_support::await(service->connect(s))) << c.what;
        EXPECT_EQ(secrets->reads, c.expectReads) << c.what;

        ASSERT_EQ(engine->callCount("testConnection"), 1) << c.what;
        // Taken from the recorded call, so this is what the engine really got.
        const ConnectionParams tested = engine->callsTo("testConnection").first().conn;
        const ConnectionParams kept = service->session().params();
        // Compares seven fields at once. A field added to ConnectionParams has to be added to both
        // ties to be covered.
        EXPECT_EQ(std::tie(tested.host, tested.port, tested.protocol, tested.username, tested.password, tested.keyPath,
                           tested.keyPassphrase),
                  std::tie(kept.host, kept.port, kept.protocol, kept.username, kept.password, kept.keyPath,
                           kept.keyPassphrase))
            << c.what;
        EXPECT_EQ(kept.password, "pw") << c.what;
        EXPECT_EQ(kept.keyPath, c.expectKeyPath) << c.what;
        EXPECT_EQ(kept.keyPassphrase, c.expectPassphrase) << c.what;
        EXPECT_EQ(secrets->reads, c.expectReads) << c.what; // reading the parameters reads no secret
    }
    EXPECT_FALSE(loggedContaining("ph-secret"));
}

// Ports beyond 65535 cannot be read into a profile (see the record's and the
// sync's tests); port 0 can, and is refused before the engine is asked.
TEST_F(ConnectionServiceTest, PortZeroFailsBeforeTheEngineIsAsked)
{
    ServerModel s = profile("1");
    // Zero fits the field's type, so only a check by the service can stop it.
    s.port = 0;
    EXPECT_FALSE(testing_support::await(service->connect(s)));
    settle(2);
    // The failure takes the usual way of an error event, and the second entry point below returns
    // a failed result.
    ASSERT_EQ(events.last().type, Type::error);
    EXPECT_EQ(events.last().message, "The port must be between 1 and 65535, not 0");
    EXPECT_FALSE(testing_support::await(service->testConnection(s, "pw")).success);
    // Covers both calls above: neither the connect nor the test got as far as the engine.
    EXPECT_TRUE(engine->calls.isEmpty());

    // The upper end of the range is still valid. As no call was recorded before, the first one
    // belongs to this profile.
    ServerModel highest = profile("2");
    highest.port = 65535;
    EXPECT_TRUE(testing_support::await(service->testConnection(highest, "pw")).success);
    EXPECT_EQ(engine->calls.first().conn.port, 65535);
}

// connectionParams works on the profile and the secrets alone, so this test needs neither the
// registry nor an engine. The password must stay with the server it belongs to, while the key and
// the agent may serve both hops.
TEST(ServerSessionParams, TheBastionGetsTheAgentAndTheKeyButNeverTheServersPassword)
{
    ServerModel s = ServerModel::create("Prod", "files.example.org", 22, "ann", Protocol::sftp, AuthMethod::privateKey);
    s.privateKeyPath = "/keys/id_ed25519";
    s.useAgent = true;
    // The brackets keep the colons of the IPv6 address apart from the port: the host is
    // 2001:db8::7 and the port 2200.
    s.proxyJump = "[2001:db8::7]:2200";
    ServerSecrets secrets;
    secrets.password = QStringLiteral("server-only");
    secrets.keyPassphrase = QStringLiteral("phrase");
    const ConnectionParams p = ServerSession::connectionParams(s, secrets);
    EXPECT_TRUE(p.useAgent);
    ASSERT_TRUE(p.jump);
    EXPECT_EQ(p.jump->host, "2001:db8::7");
    EXPECT_EQ(p.jump->port, 2200);
    EXPECT_EQ(p.jump->username, "ann"); // the hop names no user: the server's
    // Empty although the server has a password: the hop is another machine and must not see it.
    EXPECT_EQ(p.jump->password, "");
    EXPECT_EQ(p.jump->keyPath, QString("/keys/id_ed25519"));
    EXPECT_EQ(p.jump->keyPassphrase, QString("phrase"));
    EXPECT_TRUE(p.jump->useAgent);
    EXPECT_EQ(p.password, "server-only");

    // A jump value with a comma is refused with an exception, not cut down to its first part.
    s.proxyJump = "ops@a,b";
    EXPECT_THROW(ServerSession::connectionParams(s, secrets), std::invalid_argument);
    // The jump value that was just refused is still set. FTP does not throw, so it does not even
    // read it.
    s.protocol = Protocol::ftp; // other protocols carry neither
    const ConnectionParams ftp = ServerSession::connectionParams(s, secrets);
    EXPECT_FALSE(ftp.useAgent);
    EXPECT_FALSE(ftp.jump);
}
