// The chain from a saved profile to listed files, with real parts: the real
// engine (librelaycore loaded as the application loads it), OpenSSH sshd and
// vsftpd (FTPS) on 127.0.0.1, the real keyring (private D-Bus session), and
// a real box store file. Only the user's answers to the trust prompt are
// scripted.
#include "base/logging/logger.h"
#include "base/store/box.h"
#include "base/store/boxstore.h"
#include "core/secrets/keychainservice.h"
#include "core/servers/serverconnectionstates.h"
#include "core/trust/runwithtrustprompt.h"
#include "core/trust/trustchallengeexception.h"
#include "core/trust/trustedhostsservice.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/browser/fileoperationsservice.h"
#include "features/servers/connectionservice.h"
#include "features/servers/serversnotifier.h"
#include "peers.h"
#include "scriptedtrustpresenter.h"
#include "shell/compositionroot.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace varnex::testpeers;
using Answer = ScriptedTrustPresenter::Answer;

namespace {

// Each test starts its own local server, saves a profile for it and opens that profile through the
// trust gate with scripted answers. It then compares what the presenter was shown and what the
// known_hosts box holds with what the server itself reports. The engine is loaded once and shared
// by the suite, while registry, store folder, presenter and log are new for each test. A failed
// load returns null with the loader's error in the test output, and SetUp stops on it.
std::shared_ptr<TransferEngine> loadRealEngine()
{
    const EngineLoadResult loaded =
        loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()});
    EXPECT_TRUE(loaded.engine) << loaded.lastError.toStdString();
    return loaded.engine;
}

// The mask keeps the special bits next to the nine permission bits. A failed stat gives 0, which
// none of the chmod cases expects.
mode_t modeOf(const std::string &path)
{
    struct stat st
    {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class ServersIntegrationTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { engine = loadRealEngine(); }
    static void TearDownTestSuite() { engine.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(engine);
        ASSERT_TRUE(dataDir.isValid());
        registry = std::make_unique<ServiceRegistry>();
        // The instance is a plain global pointer to a registry the fixture owns, so TearDown sets
        // it back to null before the registry is destroyed.
        ServiceRegistry::setInstance(registry.get());
        registry->set(transferEngineProvider, engine);
        registry->set(boxStoreProvider, std::make_shared<BoxStore>(dataDir.path()));
        // Engine and store are set before this read, so that whatever the provider builds from the
        // registry finds the parts of this test.
        presenter = std::make_shared<ScriptedTrustPresenter>(registry->get(trustedHostsProvider));
        registry->set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(presenter));
        logger = std::make_shared<Logger>(LogLevel::trace);
        // Trace level lets everything through, so a search of logText for the password covers the
        // detailed messages too. The sink writes into the fixture through this, so the logger must
        // not be used after the test object is gone.
        logger->addSink([this](LogLevel, const QString &m, const QString &e) { logText += m + QLatin1Char('\n') + e; });
        registry->set(loggerProvider, logger);
        // The engine's trusted set lives for the process: start every test from nothing.
        testing_support::await(engine->clearTrustedHosts());
        // Stands in for the window that owns the prompt. It is handed over as a QPointer, which
        // turns null if the object is destroyed.
        screen = std::make_unique<QObject>();
    }
    void TearDown() override
    {
        // Pending writes must end while the store's folder still exists: dataDir deletes it when
        // the fixture is destroyed.
        if (auto store = registry->get(boxStoreProvider)) store->flush().waitForFinished();
        registry->clear();
        ServiceRegistry::setInstance(nullptr);
        registry.reset();
    }

    ServerModel profile(const std::string &host, uint16_t port, Protocol protocol)
    {
        return ServerModel::create(QStringLiteral("Peer"), QString::fromStdString(host), port,
                                   QString::fromStdString(testAccount().user), protocol, AuthMethod::password);
    }
    QString password() const { return QString::fromStdString(testAccount().password); }

    // Saves the profile with its password, as the editor does.
    ServerModel save(ServerModel s)
    {
        auto servers = registry->get(serversProvider);
        testing_support::await(servers->list());
        // A keyring that refuses the password shows up here, and not later as a login that fails
        // for no visible reason.
        const SecretsOutcome outcome = testing_support::await(servers->addServer(s, {.password = password()}));
        EXPECT_FALSE(outcome.anyNotStored());
        return s;
    }
    // Opens the server as the browser does: inside the trust gate, with the stored secrets.
    bool open(const ServerModel &s)
    {
        // A declined prompt leaves this method as a TrustChallengeException, not as false; the
        // changed key test relies on that.
        auto service = registry->get(connectionServiceProvider);
        return testing_support::await(runWithTrustPrompt<bool>(
            QPointer<QObject>(screen.get()), [service, s] { return service->connect(s); }, service->trustPrompt()));
    }
    QVariantMap knownHost(const QString &key)
    {
        return registry->get(boxStoreProvider)->openBox(QStringLiteral("known_hosts"))->get(key).toMap();
    }

    static inline std::shared_ptr<TransferEngine> engine;
    QTemporaryDir dataDir;
    std::unique_ptr<ServiceRegistry> registry;
    std::shared_ptr<ScriptedTrustPresenter> presenter;
    std::shared_ptr<Logger> logger;
    std::unique_ptr<QObject> screen;
    QString logText;
};

} // namespace

TEST_F(ServersIntegrationTest, SavedSftpProfileMeetsAnUnknownHostKeyIsAcceptedAndListsItsStartDirectory)
{
    SshServer ssh;
    ScratchDir scratch;
    const ServerModel s = save(profile(ssh.host(), ssh.port(), Protocol::sftp));
    // The password went to the keyring, not into the box.
    EXPECT_EQ(testing_support::await(registry->get(keychainServiceProvider)->getPassword(s.id)), password());
    // The servers are kept as text in one entry, so a search of that string covers all fields of
    // the profile.
    EXPECT_FALSE(
        registry->get(boxStoreProvider)->openBox("servers")->get("servers_list").toString().contains(password()));
    auto states = registry->get(serverConnectionStatesProvider);

    presenter->script = {Answer::accept};
    ASSERT_TRUE(open(s));

    // This has to be an ASSERT: first() on an empty list is not allowed.
    ASSERT_EQ(presenter->shown.size(), 1);
    const TrustChallenge &c = presenter->shown.first();
    EXPECT_EQ(c.kind, TrustChallengeKind::unknownHostKey);
    EXPECT_EQ(c.fingerprint.toStdString(), ssh.hostKeyFingerprint());
    EXPECT_EQ(c.keyType, QString::fromStdString(ssh.hostKeyType()));
    const QString key = QStringLiteral("ssh:127.0.0.1:") + QString::number(ssh.port());
    // The stored fingerprint is compared with the server's own and not with the prompt's, so a
    // wrong value shown and saved alike would still fail.
    EXPECT_EQ(knownHost(key).value("fingerprint").toString().toStdString(), ssh.hostKeyFingerprint());

    // The start directory lists into file items.
    auto files = registry->get(fileOperationsServiceProvider);
    const QString start = testing_support::await(files->getCurrentDirectory());
    EXPECT_EQ(start.toStdString(), testAccount().home);
    const QList<FileItemModel> items = testing_support::await(files->listDirectory(start));
    // Section -1 is the part after the last slash: "/home/u/abc" gives "abc". The path check below
    // also shows that the scratch folder lies directly in the start directory.
    const QString scratchName = QString::fromStdString(scratch.path()).section(QLatin1Char('/'), -1);
    const auto it =
        std::find_if(items.begin(), items.end(), [&](const FileItemModel &i) { return i.name == scratchName; });
    ASSERT_NE(it, items.end());
    EXPECT_EQ(it->type, FileItemType::directory);
    EXPECT_EQ(it->path, start + QLatin1Char('/') + scratchName);
    EXPECT_TRUE(it->permissions.has_value());
    EXPECT_TRUE(it->modifiedAt.has_value());

    // The time of the connection may be saved after open() has returned, so the test waits for it.
    // The check is repeated below to fail the test if the wait ends without it.
    testing_support::waitUntil(
        [&] { return registry->get(serversProvider)->servers().value(0).lastConnected.has_value(); });
    EXPECT_TRUE(registry->get(serversProvider)->servers().value(0).lastConnected.has_value());
    EXPECT_EQ(states->stateOf(s.id), ConnectionState::connected);
    EXPECT_FALSE(logText.contains(password()));
}

TEST_F(ServersIntegrationTest, ARestartLoadsTheAcceptedIdentitiesAndConnectsWithoutPrompt)
{
    SshServer ssh;
    const ServerModel s = save(profile(ssh.host(), ssh.port(), Protocol::sftp));
    presenter->script = {Answer::accept};
    ASSERT_TRUE(open(s));
    ASSERT_EQ(presenter->shown.size(), 1);

    // A new run: the engine knows nothing, the store is read again from disk.
    registry->get(boxStoreProvider)->flush().waitForFinished();
    // The flush before this must have finished, because the new BoxStore can only read the
    // accepted identity if it is on disk. The engine object stays the same, and clearing its
    // trusted hosts below stands for the new process.
    registry->clear();
    registry->set(transferEngineProvider, engine);
    registry->set(boxStoreProvider, std::make_shared<BoxStore>(dataDir.path()));
    // The presenter is kept across the restart, so its count of shown prompts carries on and must
    // still be 1 at the end.
    registry->set(trustPromptPresenterProvider, std::shared_ptr<TrustPromptPresenter>(presenter));
    registry->set(loggerProvider, logger);
    testing_support::await(engine->clearTrustedHosts());
    ConnectionParams probe;
    probe.host = QString::fromStdString(ssh.host());
    probe.port = ssh.port();
    probe.protocol = QStringLiteral("sftp");
    probe.username = s.username;
    // This is the counter-check: without it, the later connection could succeed through trust left
    // in the engine, and the test would prove nothing about the store. The probe carries no
    // password, since the host key is refused first.
    const engine::ConnectionTestResult unknown = testing_support::await(engine->testConnection(probe));
    EXPECT_EQ(unknown.trustCode, QString("HOST_KEY_UNKNOWN")); // the engine alone knows nothing now

    // One accepted server means one stored identity to load. This must come after the probe, which
    // needs an engine without it.
    EXPECT_EQ(testing_support::await(registry->get(trustedHostsProvider)->loadIntoEngine()), 1u);
    // The profile is read back by id from the new repository, so the connection uses what was on
    // disk and not the copy still in memory.
    const auto reread = registry->get(serversRepositoryProvider)->getServer(s.id);
    ASSERT_TRUE(reread);
    EXPECT_TRUE(open(*reread));
    EXPECT_EQ(presenter->shown.size(), 1); // no second prompt
}

TEST_F(ServersIntegrationTest, AChangedHostKeyIsAChangeAndDecliningLeavesEverythingAsItWas)
{
    SshServer ssh;
    const ServerModel s = save(profile(ssh.host(), ssh.port(), Protocol::sftp));
    presenter->script = {Answer::accept};
    ASSERT_TRUE(open(s));
    const std::string oldFingerprint = ssh.hostKeyFingerprint();
    const QString key = QStringLiteral("ssh:127.0.0.1:") + QString::number(ssh.port());
    // The whole entry is kept, so the comparison after the decline catches a change in any of its
    // fields.
    const QVariantMap before = knownHost(key);
    // Ends the first connection, so that the next open() has to meet the server's key again and
    // the isConnected check below can't be answered by the old session.
    registry->get(connectionServiceProvider)->disconnectCurrent();
    const auto passwordAttempts = [&] {
        const std::string log = ssh.log();
        size_t count = 0;
        // sshd logs both "Accepted password for" and "Failed password for", so this text counts
        // each attempt whatever its result. One accepted login alone gives 1.
        for (size_t at = log.find("password for"); at != std::string::npos; at = log.find("password for", at + 1))
            ++count;
        return count;
    };
    const size_t attemptsBefore = passwordAttempts();

    ssh.restartWithNewHostKey();
    // With an equal key there would be no change to detect, and the rest of the test would have no
    // meaning.
    ASSERT_NE(ssh.hostKeyFingerprint(), oldFingerprint);
    presenter->script = {Answer::decline};
    // EXPECT_THROW would only check the type; the catch is needed to look at the kind of challenge
    // inside.
    try {
        open(s);
        FAIL() << "a declined change must fail";
    } catch (const TrustChallengeException &e) {
        EXPECT_EQ(e.challenge().kind, TrustChallengeKind::changedHostKey);
    }
    // One prompt from the first connection and one from the change. A third would mean that the
    // declined question was asked again.
    ASSERT_EQ(presenter->shown.size(), 2);
    const TrustChallenge &change = presenter->shown.last();
    EXPECT_EQ(change.kind, TrustChallengeKind::changedHostKey);
    EXPECT_EQ(change.expected, QString::fromStdString(oldFingerprint));
    EXPECT_EQ(change.fingerprint.toStdString(), ssh.hostKeyFingerprint());
    EXPECT_EQ(knownHost(key), before);
    EXPECT_FALSE(registry->get(connectionServiceProvider)->isConnected(s.id));

    // The engine still holds the old key: the next attempt meets the same change.
    presenter->script = {Answer::decline};
    // If the decline had dropped the old key from the engine, this attempt would meet an unknown
    // key, with no old fingerprint to expect.
    EXPECT_THROW(open(s), TrustChallengeException);
    EXPECT_EQ(presenter->shown.last().expected, QString::fromStdString(oldFingerprint));
    // No password was offered to the server with the new key.
    EXPECT_LE(passwordAttempts(), attemptsBefore);
}

TEST_F(ServersIntegrationTest, FtpsWithASelfSignedCertificateGoesThroughTheCertificatePrompt)
{
    FtpServer ftps(FtpServer::Mode::Tls);
    ScratchDir scratch;
    const ServerModel s = save(profile(ftps.host(), ftps.port(), Protocol::ftps));
    presenter->script = {Answer::accept};
    ASSERT_TRUE(open(s));
    ASSERT_EQ(presenter->shown.size(), 1);
    const TrustChallenge &c = presenter->shown.first();
    EXPECT_EQ(c.kind, TrustChallengeKind::untrustedCertificate);
    EXPECT_EQ(c.fingerprint.toStdString(), ftps.certificateFingerprint());
    EXPECT_TRUE(c.subject.has_value());
    // The key starts with tls here and with ssh for host keys, so the two kinds of identity for
    // one host and port stay apart.
    const QVariantMap stored = knownHost(QStringLiteral("tls:127.0.0.1:") + QString::number(ftps.port()));
    EXPECT_EQ(stored.value("kind").toString(), "tls");
    EXPECT_EQ(stored.value("fingerprint").toString().toStdString(), ftps.certificateFingerprint());
    // The label kept with the identity is the subject the user saw. value_or keeps a missing
    // subject from throwing, as the check above doesn't end the test.
    EXPECT_EQ(stored.value("label").toString(), c.subject.value_or(QString()));

    auto files = registry->get(fileOperationsServiceProvider);
    const QString start = testing_support::await(files->getCurrentDirectory());
    const QList<FileItemModel> items = testing_support::await(files->listDirectory(start));
    EXPECT_FALSE(items.isEmpty());
    EXPECT_FALSE(files->isChmodSupported());
    // The scratch folder exists, so false comes from the protocol and not from a missing path. An
    // unsupported chmod is answered with false, not with an exception.
    EXPECT_FALSE(testing_support::await(files->chmod(QString::fromStdString(scratch.path()), 0700)));
}

TEST_F(ServersIntegrationTest, ChmodChangesTheModeOnTheServerAlsoForPathsWithQuotes)
{
    SshServer ssh;
    ScratchDir scratch;
    const ServerModel s = save(profile(ssh.host(), ssh.port(), Protocol::sftp));
    presenter->script = {Answer::accept};
    ASSERT_TRUE(open(s));
    auto files = registry->get(fileOperationsServiceProvider);
    ASSERT_TRUE(files->isChmodSupported());

    struct Case
    {
        std::string name;
        int mode;
    };
    // The last name holds three ways to start a command, each creating a file of its own, so a
    // failure tells which one ran. The third leaves "pwned3.txt", because the ending belongs to
    // the command.
    const Case cases[] = {
        {"plain.txt", 0600},
        {"it's here.txt", 0640},
        {"two 'quoted' words.txt", 0604},
        {"$(touch pwned) `touch pwned2`; touch pwned3.txt", 0611},
    };
    for (const Case &c : cases) {
        const std::string path = scratch.writeFile(c.name, "x");
        // A new file that already had the wanted mode would pass without any chmod, so each case
        // must begin with a different one.
        ASSERT_NE(modeOf(path), mode_t(c.mode)) << c.name;
        EXPECT_TRUE(testing_support::await(files->chmod(QString::fromStdString(path), c.mode))) << c.name;
        EXPECT_EQ(modeOf(path), mode_t(c.mode)) << c.name;
    }
    // Nothing in the names ran as a command.
    for (const char *name : {"pwned", "pwned2", "pwned3.txt"})
        EXPECT_FALSE(QFile::exists(QString::fromStdString(scratch / name))) << name;
    // A command run over ssh starts in the login folder and not beside the file, so the home is
    // checked as well.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(testAccount().home + "/pwned")));

    // The listing shows the new modes.
    const QList<FileItemModel> items =
        testing_support::await(files->listDirectory(QString::fromStdString(scratch.path())));
    const auto it = std::find_if(items.begin(), items.end(),
                                 [](const FileItemModel &i) { return i.name == QStringLiteral("it's here.txt"); });
    ASSERT_NE(it, items.end());
    // This file was set to 0640: 6 is "rw-", 4 is "r--" and 0 is "---".
    EXPECT_EQ(it->permissions->toUnixString(), "rw-r-----");

    // A failing chmod (no such file) gives false.
    EXPECT_FALSE(testing_support::await(files->chmod(QString::fromStdString(scratch / "missing"), 0600)));
}

TEST_F(ServersIntegrationTest, SecretsRoundTripThroughTheRealKeyring)
{
    auto keychain = registry->get(keychainServiceProvider);
    EXPECT_EQ(testing_support::await(keychain->storePasswordChecked("it-1", "pw one")), SecretWriteOutcome::stored);
    // Only a password is stored so far, so the passphrase resolves to it. Once a phrase of its own
    // is stored below, that one wins.
    EXPECT_EQ(testing_support::await(keychain->resolveKeyPassphrase("it-1")), QString("pw one"));
    EXPECT_TRUE(testing_support::await(keychain->storeKeyPassphrase("it-1", "phrase")));
    EXPECT_EQ(testing_support::await(keychain->resolveKeyPassphrase("it-1")), QString("phrase"));
    testing_support::await(keychain->deleteAllCredentials("it-1"));
    // Both entries must be gone: getKeyPassphrase reads its own entry, so a phrase left behind
    // would show here.
    EXPECT_EQ(testing_support::await(keychain->getPassword("it-1")), std::nullopt);
    EXPECT_EQ(testing_support::await(keychain->getKeyPassphrase("it-1")), std::nullopt);
    // Deleting an id that has nothing stored must simply return; an exception here would fail the
    // test.
    testing_support::await(keychain->deleteAllCredentials("never-stored"));
}
