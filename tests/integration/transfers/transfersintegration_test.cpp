// The queue with the real engine against real sshd and vsftpd on loopback:
// both directions over SFTP and FTP, pause and resume, cancel, a link that
// drops mid-file (retried and completed), a deleted server, and the trust
// prompt before any password.
#include "core/servers/serversrepository.h"
#include "engine/engineloader.h"
#include "engine/transferengine.h"
#include "features/transfers/transferqueueservice.h"
#include "peers.h"
#include "scriptedtrustpresenter.h"
#include "serverstestfixture.h"
#include "stallrelay.h"

#include <QCryptographicHash>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <random>

using namespace varnex::testpeers;
using testing_support::await;
using testing_support::waitUntil;
namespace fs = std::filesystem;

namespace {

// The generator is seeded, so a given size and seed produce the same bytes on each run. The tests
// give their files different seeds, so two files swapped by mistake show up as a digest mismatch.
// Size 0 gives an empty string.
std::string randomBytes(size_t size, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string data(size, '\0');
    for (auto &c : data) c = char(gen() & 0xff);
    return data;
}

// Hashes a file on disk, reading it through the device instead of loading it whole. A file that
// cannot be opened gives an empty array, which never equals a 64-character hex digest, so a
// missing file fails the comparison.
QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result().toHex();
}

// Hashes the bytes of the string itself. The argument type picks the overload: a path held in a
// std::string has to be converted to QString first, or the text of the path is hashed instead of
// the file.
QByteArray sha256Of(const std::string &data)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(data), QCryptographicHash::Sha256).toHex();
}

// Each test runs once per protocol, chosen by the parameter. The engine and both servers are
// shared by the whole suite, while the registry, directories, saved server and queue belong to one
// test.
class TransfersIntegration : public RegistryTest, public ::testing::WithParamInterface<const char *>
{
protected:
    // Runs once, before the first test. A null engine is not reported here but by the assertion in
    // SetUp, so each test then fails there and not inside its body.
    static void SetUpTestSuite()
    {
        engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
        ssh = std::make_unique<SshServer>();
        ftp = std::make_unique<FtpServer>();
    }
    // Static members would otherwise live until the process exits. The suite lets go of the engine
    // before it stops the servers the engine talks to.
    static void TearDownTestSuite()
    {
        engine.reset();
        ssh.reset();
        ftp.reset();
    }

    // The parameter is a const char pointer, so it is wrapped in a std::string to compare text and
    // not addresses.
    bool sftp() const { return std::string(GetParam()) == "sftp"; }
    uint16_t serverPort() const { return sftp() ? ssh->port() : ftp->port(); }

    void SetUp() override
    {
        RegistryTest::SetUp();
        ASSERT_TRUE(engine);
        registry.set(transferEngineProvider, engine);
        // SFTP needs a known host key. Accepting it up front keeps the trust prompt out of these
        // tests. The acceptance names the port, so the relay test has to repeat it for its own
        // port.
        if (sftp())
            await(engine->trustHost(QStringLiteral("127.0.0.1"), ssh->port(), QStringLiteral("ssh"),
                                    QString::fromStdString(ssh->hostKeyFingerprint())));
        scratch = std::make_unique<ScratchDir>();
        ASSERT_TRUE(local.isValid());
        saveServer(QStringLiteral("srv"), serverPort());
    }
    // The queue goes first because it holds the repository, keychain, box and settings taken from
    // the registry, which the base class tears down last. Resetting is also fine when SetUp
    // stopped early and the pointers are still null.
    void TearDown() override
    {
        queue.reset();
        scratch.reset();
        RegistryTest::TearDown();
    }

    // Stores a loopback profile together with its password and waits until the save is done, so a
    // transfer queued afterwards can look it up by id.
    void saveServer(const QString &id, uint16_t port)
    {
        ServerModel s =
            ServerModel::create(id, QStringLiteral("127.0.0.1"), port, QString::fromStdString(testAccount().user),
                                sftp() ? Protocol::sftp : Protocol::ftp, AuthMethod::password);
        // Set explicitly so that tests can refer to the server by the literal they passed in.
        s.id = id;
        await(registry.get(serversRepositoryProvider)
                  ->saveServerWithPassword(s, {QString::fromStdString(testAccount().password), {}}));
    }

    // Builds a queue on this test's registry and store. Tests call it themselves, so they can
    // prepare other profiles first.
    std::shared_ptr<TransferQueueService> makeQueue()
    {
        TransferQueueService::Uses uses;
        uses.logger = logger;
        // No capture is needed because the engine is static; it is read at the moment the queue
        // asks for it.
        uses.engine = [] { return engine; };
        uses.servers = registry.get(serversRepositoryProvider);
        uses.keychain = registry.get(keychainServiceProvider);
        uses.box = store->openBox(TransferQueueService::boxName);
        uses.settings = registry.get(settingsProvider);
        // Captures the fixture, so the queue must not outlive it. TearDown sees to that.
        uses.trustPrompt = [this] { return std::shared_ptr<TrustPromptPresenter>(presenter); };
        // Short intervals keep the tests quick and let progress be seen in mid-file. Designated
        // initialisers have to follow the order in which the fields are declared.
        uses.timing = {.pollMs = 50, .persistDebounceMs = 100, .persistMaxWaitMs = 500, .retryUnitMs = 100};
        return std::make_shared<TransferQueueService>(std::move(uses));
    }

    // Looks only in the history, so a transfer that is still active or paused gives nullopt. Any
    // ending counts, including failure and cancellation, so callers check the status themselves.
    std::optional<TransferModel> finished(const QString &id) const
    {
        for (const TransferModel &r : queue->historyTransfers())
            if (r.id == id) return r;
        return std::nullopt;
    }
    // On timeout this records a failure and returns a default model instead of reading an empty
    // optional, so the test can go on to its other checks.
    TransferModel waitFinished(const QString &id, std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        EXPECT_TRUE(waitUntil([&] { return finished(id).has_value(); }, timeout)) << "not finished: " << qPrintable(id);
        return finished(id).value_or(TransferModel{});
    }
    // Waits until the transfer has moved some bytes, but not all.
    bool waitMidFile(const QString &id, qint64 total)
    {
        return waitUntil(
            [&] {
                // Both bounds are strict: zero bytes means nothing has arrived yet, and the full
                // count means it is too late to interrupt. A transfer that ends before it is seen
                // here leaves the wait to run out and return false, which is why the callers use
                // files of 48 MiB.
                for (const TransferModel &r : queue->activeTransfers())
                    if (r.id == id && r.transferredBytes > 0 && r.transferredBytes < total) return true;
                return false;
            },
            std::chrono::seconds(60));
    }

    static inline std::shared_ptr<TransferEngine> engine;
    static inline std::unique_ptr<SshServer> ssh;
    static inline std::unique_ptr<FtpServer> ftp;
    std::unique_ptr<ScratchDir> scratch;
    QTemporaryDir local;
    std::shared_ptr<ScriptedTrustPresenter> presenter = std::make_shared<ScriptedTrustPresenter>();
    std::shared_ptr<TransferQueueService> queue;
};

TEST_P(TransfersIntegration, DownloadAndUploadLandWhole)
{
    queue = makeQueue();
    const std::string data = randomBytes(3 << 20, 1);
    const std::string remote = scratch->writeFile("down.bin", data);
    const EnqueueOutcome down = queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote),
                                                       local.path(), qint64(data.size()));
    ASSERT_TRUE(down.ok());

    const QString source = local.filePath(QStringLiteral("up.bin"));
    const std::string upData = randomBytes(2 << 20, 2);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the upload is queued.
    std::ofstream(source.toStdString(), std::ios::binary) << upData;
    const EnqueueOutcome up =
        queue->enqueueUpload(QStringLiteral("srv"), source, QString::fromStdString(scratch->path()));
    ASSERT_TRUE(up.ok());

    EXPECT_EQ(waitFinished(*down.id).status, TransferStatus::completed);
    EXPECT_EQ(waitFinished(*up.id).status, TransferStatus::completed);
    EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("down.bin"))), sha256Of(data));
    // A leftover here would mean that the working copy stayed behind after the final file
    // appeared.
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("down.bin.part"))));
    EXPECT_EQ(sha256Of(QString::fromStdString(*scratch / "up.bin")), sha256Of(upData));
    EXPECT_EQ(finished(*down.id)->transferredBytes, qint64(data.size()));
}

TEST_P(TransfersIntegration, SmallFilesGoTogetherAndEachLandsWholeOrFailsAlone)
{
    queue = makeQueue();
    // Set before anything is queued. With a single slot taken by first.bin, the small transfers
    // pile up and can then be started as groups.
    queue->setMaxConcurrent(1);
    // A larger file first holds the one slot while the small ones gather.
    const std::string bigData = randomBytes(2 << 20, 9);
    const std::string bigRemote = scratch->writeFile("first.bin", bigData);
    ASSERT_TRUE(queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(bigRemote), local.path(),
                                       qint64(bigData.size()))
                    .ok());
    QStringList downIds, upIds;
    std::vector<std::string> downData, upData;
    // Sizes run from 0 to 11000 bytes in steps of 1000, so the first download is an empty file.
    for (int i = 0; i < 12; ++i) {
        downData.push_back(randomBytes(size_t(i * 1000), 100 + i)); // 0 bytes included
        const std::string remote = scratch->writeFile("d" + std::to_string(i), downData.back());
        downIds << *queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote), local.path(),
                                           qint64(downData.back().size()))
                       .id;
    }
    // One that the server does not have fails on its own.
    const EnqueueOutcome missing = queue->enqueueDownload(
        QStringLiteral("srv"), QString::fromStdString(*scratch / "missing"), local.path(), 10);
    // An output stream does not create directories, so the folder has to exist before the sources
    // are written.
    QDir().mkpath(local.filePath(QStringLiteral("up")));
    for (int i = 0; i < 12; ++i) {
        // Sizes run from 1 to 7701 bytes, and the seeds start at 200 so that no upload shares its
        // content with a download.
        upData.push_back(randomBytes(size_t(i * 700 + 1), 200 + i));
        const QString source = local.filePath(QStringLiteral("up/u%1").arg(i));
        std::ofstream(source.toStdString(), std::ios::binary) << upData.back();
        upIds << *queue->enqueueUpload(QStringLiteral("srv"), source, QString::fromStdString(scratch->path())).id;
    }

    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(waitFinished(downIds[i]).status, TransferStatus::completed) << i;
        EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("d%1").arg(i))), sha256Of(downData[size_t(i)])) << i;
        EXPECT_EQ(waitFinished(upIds[i]).status, TransferStatus::completed) << i;
        EXPECT_EQ(sha256Of(QString::fromStdString(*scratch / ("u" + std::to_string(i)))), sha256Of(upData[size_t(i)]))
            << i;
    }
    // The missing file travels in the same group as the twelve good downloads, which have all
    // completed by now, so its failure did not spread to them.
    const TransferModel failed = waitFinished(*missing.id);
    EXPECT_EQ(failed.status, TransferStatus::failed);
    // A file missing on the server uses up its retries before it fails, unlike a deleted profile,
    // which is not retried at all.
    EXPECT_EQ(failed.retryCount, 3);
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("missing"))));
    // The 13 are the twelve small files plus the missing one. The large file is not among them,
    // since it was started earlier on its own.
    EXPECT_TRUE(logged(LogLevel::info, QStringLiteral("Starting 13 downloads in one call")));
    EXPECT_TRUE(logged(LogLevel::info, QStringLiteral("Starting 12 uploads in one call")));
}

TEST_P(TransfersIntegration, PauseAndResumeMidFile)
{
    queue = makeQueue();
    const std::string data = randomBytes(48 << 20, 3);
    const std::string remote = scratch->writeFile("pause.bin", data);
    const EnqueueOutcome down = queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote),
                                                       local.path(), qint64(data.size()));
    ASSERT_TRUE(down.ok());
    ASSERT_TRUE(waitMidFile(*down.id, qint64(data.size())));
    queue->pause(*down.id);
    // Read straight after pause with no wait in between, so pause must move the transfer to the
    // paused list before it returns.
    ASSERT_EQ(queue->pausedTransfers().size(), 1);
    // Nothing under the final name while paused.
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("pause.bin"))));
    queue->resume(*down.id);
    EXPECT_EQ(waitFinished(*down.id).status, TransferStatus::completed);
    // The digest covers the data from both sides of the pause, so a gap or a repeated block at the
    // joining point would show.
    EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("pause.bin"))), sha256Of(data));
}

TEST_P(TransfersIntegration, CancelLeavesNoFileUnderTheFinalName)
{
    queue = makeQueue();
    const std::string data = randomBytes(48 << 20, 4);
    const std::string remote = scratch->writeFile("cancel.bin", data);
    const EnqueueOutcome down = queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote),
                                                       local.path(), qint64(data.size()));
    ASSERT_TRUE(down.ok());
    ASSERT_TRUE(waitMidFile(*down.id, qint64(data.size())));
    queue->cancel(*down.id);
    // Dereferenced without waiting: cancel has to put the transfer into the history before it
    // returns.
    EXPECT_EQ(finished(*down.id)->status, TransferStatus::cancelled);
    // Gives late engine results and timers time to arrive. The checks after it prove that none of
    // them creates the file or changes the cancelled status.
    testing_support::spin(std::chrono::milliseconds(1500));
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("cancel.bin"))));
    EXPECT_EQ(finished(*down.id)->status, TransferStatus::cancelled);
}

TEST_P(TransfersIntegration, ALinkThatDropsMidFileIsRetriedAndCompleted)
{
    // The profile points at a relay that cuts the connection once, mid-file.
    enginetest::StallRelay relay(serverPort(), !sftp());
    // The relay passes on the same host key but listens on another port, so that port needs its
    // own acceptance or the prompt would appear.
    if (sftp())
        await(engine->trustHost(QStringLiteral("127.0.0.1"), relay.port(), QStringLiteral("ssh"),
                                QString::fromStdString(ssh->hostKeyFingerprint())));
    saveServer(QStringLiteral("relayed"), relay.port());
    queue = makeQueue();
    const std::string data = randomBytes(8 << 20, 5);
    const std::string remote = scratch->writeFile("drop.bin", data);
    // Over SFTP the file shares the one SSH connection, while FTP sends it over a separate data
    // connection, so the stream to cut differs. The cut comes after 3 MiB of an 8 MiB file,
    // leaving data on both sides of it.
    relay.cutAfter(sftp() ? enginetest::StallRelay::Stream::Control : enginetest::StallRelay::Stream::Data,
                   enginetest::StallRelay::Direction::ToClient, 3 << 20);
    const EnqueueOutcome down = queue->enqueueDownload(QStringLiteral("relayed"), QString::fromStdString(remote),
                                                       local.path(), qint64(data.size()));
    ASSERT_TRUE(down.ok());
    const TransferModel done = waitFinished(*down.id);
    EXPECT_EQ(done.status, TransferStatus::completed) << qPrintable(done.errorMessage.value_or(QString()));
    // Without this check the test could pass on a link that never dropped.
    EXPECT_TRUE(relay.fired());
    EXPECT_GE(done.retryCount, 1);
    EXPECT_TRUE(loggedContaining(QStringLiteral("Retrying transfer: drop.bin")));
    // Shows that the retry went on from the bytes already received; a restart from zero would also
    // end in the right digest.
    EXPECT_TRUE(loggedContaining(QStringLiteral("Resuming download drop.bin from byte")));
    EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("drop.bin"))), sha256Of(data));
}

TEST_P(TransfersIntegration, ADeletedServerFailsClearly)
{
    queue = makeQueue();
    const std::string remote = scratch->writeFile("x.txt", "x");
    await(registry.get(serversRepositoryProvider)->deleteServer(QStringLiteral("srv")));
    const EnqueueOutcome down =
        queue->enqueueDownload(QStringLiteral("srv"), QString::fromStdString(remote), local.path(), 1);
    // Queuing succeeds even though the profile is gone. The lookup fails only later, when the
    // transfer is run, and is reported through the history.
    ASSERT_TRUE(down.ok());
    const TransferModel failed = waitFinished(*down.id);
    EXPECT_EQ(failed.status, TransferStatus::failed);
    EXPECT_EQ(failed.errorMessage, QStringLiteral("Server not found: srv"));
    EXPECT_EQ(failed.retryCount, 0);
}

// Runs each parameterised test for both protocols. The last argument names the instances, giving
// test names that end in /sftp or /ftp; such names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Protocols, TransfersIntegration, ::testing::Values("sftp", "ftp"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

// An SSH server seen for the first time: the user is asked once; declined,
// the transfer fails without retry and no password reached the server.
class TransferTrust : public RegistryTest
{};

// Uses a fresh SSH server whose key nobody has accepted, so the first connection has to ask.
TEST_F(TransferTrust, AskedOnceAndNoPasswordBeforeAcceptance)
{
    auto engine = loadEngine({QStringLiteral(VARNEX_BIN_DIR) + QLatin1Char('/') + engineLibraryFileName()}).engine;
    ASSERT_TRUE(engine);
    registry.set(transferEngineProvider, engine);
    SshServer server;
    ScratchDir scratch;
    QTemporaryDir local;
    const std::string remote = scratch.writeFile("t.txt", "trust me");
    ServerModel s =
        ServerModel::create(QStringLiteral("t"), QStringLiteral("127.0.0.1"), server.port(),
                            QString::fromStdString(testAccount().user), Protocol::sftp, AuthMethod::password);
    s.id = QStringLiteral("t");
    await(registry.get(serversRepositoryProvider)
              ->saveServerWithPassword(s, {QString::fromStdString(testAccount().password), {}}));
    auto presenter = std::make_shared<ScriptedTrustPresenter>();
    // One answer per prompt, in order: the first attempt is declined and the retry accepted.
    presenter->script = {ScriptedTrustPresenter::Answer::decline, ScriptedTrustPresenter::Answer::accept};
    TransferQueueService::Uses uses;
    uses.logger = logger;
    uses.engine = [engine] { return engine; };
    uses.servers = registry.get(serversRepositoryProvider);
    uses.keychain = registry.get(keychainServiceProvider);
    uses.trustPrompt = [presenter] { return std::shared_ptr<TrustPromptPresenter>(presenter); };
    // Declared after the server, the directories and the presenter, so it is destroyed before
    // them.
    TransferQueueService queue(std::move(uses));

    auto finished = [&](const QString &id) -> std::optional<TransferModel> {
        for (const TransferModel &r : queue.historyTransfers())
            if (r.id == id) return r;
        return std::nullopt;
    };
    const EnqueueOutcome first =
        queue.enqueueDownload(QStringLiteral("t"), QString::fromStdString(remote), local.path(), 8);
    ASSERT_TRUE(waitUntil([&] { return finished(*first.id).has_value(); }, std::chrono::seconds(60)));
    EXPECT_EQ(finished(*first.id)->status, TransferStatus::failed);
    EXPECT_EQ(finished(*first.id)->retryCount, 0);
    EXPECT_EQ(presenter->shown.size(), 1);
    // The SSH daemon logs each password attempt, accepted or failed, with these words, so their
    // absence shows that none was made.
    EXPECT_EQ(server.log().find("password for"), std::string::npos) << "a password reached the server";

    // Retried, it asks again (once), is accepted, and completes.
    queue.retry(*first.id);
    // Waits for completion and not just for a history entry, because the declined attempt may
    // still be listed there as failed. The first test guards against the entry being absent while
    // the retry runs.
    ASSERT_TRUE(
        waitUntil([&] { return finished(*first.id) && finished(*first.id)->status == TransferStatus::completed; },
                  std::chrono::seconds(60)));
    // The count includes the first prompt, so the retry asked exactly once more.
    EXPECT_EQ(presenter->shown.size(), 2);
    EXPECT_EQ(sha256Of(local.filePath(QStringLiteral("t.txt"))), sha256Of(std::string("trust me")));
}

} // namespace
