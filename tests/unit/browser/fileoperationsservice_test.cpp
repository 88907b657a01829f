// FileOperationsService over the fake engine: conversions, every operation's
// success and failure, chmod's script and values.
#include "core/servers/notconnectederror.h"
#include "core/servers/serversession.h"
#include "engine/transferengine.h"
#include "fakeengine.h"
#include "features/browser/fileoperationsservice.h"
#include "serverstestfixture.h"
#include "shell/compositionroot.h"

#include <limits>
#include <tuple>

namespace {

// Gives each test a service that talks to a fake engine. The test keeps its own pointer to that
// engine, so it can script results beforehand and read the recorded calls afterwards.
class FileOperationsTest : public RegistryTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be set up first, because the next steps use its registry. The
        // fake then replaces the engine before the service is requested, so that the service works
        // with the fake.
        RegistryTest::SetUp();
        engine = std::make_shared<FakeEngine>();
        registry.set(transferEngineProvider, std::shared_ptr<TransferEngine>(engine));
        ops = registry.get(fileOperationsServiceProvider);
    }
    // Opens a session the way the application does, so that operations have connection parameters
    // to use. Without this call the service is in its "not connected" state. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    void open(Protocol protocol = Protocol::sftp)
    {
        ServerModel s = ServerModel::create("Web", "files.example", 2222, "deploy", protocol, AuthMethod::password);
        // The id forms the end of the key under which the password is stored, so the two values
        // must match for "pw" to reach the engine.
        s.id = "7";
        secrets->values.insert("varnex_server_7", "pw");
        ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
        // Clearing the log lets a test read its own call with first() or expect a call count of
        // exactly one.
        engine->calls.clear(); // the opening test
    }

    std::shared_ptr<FakeEngine> engine;
    std::shared_ptr<FileOperationsService> ops;
};

// Permissions and time are absent unless given, as with a server that does not report them. The
// path is built under "/srv/" whatever directory the test lists.
ApiFileEntry entry(const char *name, bool dir, std::uint64_t size = 10, std::optional<std::uint32_t> perms = {},
                   std::optional<std::int64_t> modified = {})
{
    return ApiFileEntry{name, QString("/srv/") + name, dir, size, modified, perms};
}

} // namespace

TEST_F(FileOperationsTest, ListingConvertsEveryEntryInTheEnginesOrder)
{
    open();
    // The entries are not sorted by type: the directory comes last, so a service that moved
    // folders to the front would fail here. 040755 is the directory type bit plus 0755.
    engine->listings.insert("/srv", {entry(".env", false), entry("notes.TXT", false), entry("photo.JPEG", false),
                                     entry("src", true, 4096, 040755u, 1718000000)});
    const QList<FileItemModel> items = testing_support::await(ops->listDirectory("/srv"));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].name, ".env");
    EXPECT_TRUE(items[0].isHidden);
    EXPECT_EQ(items[0].mimeType, std::nullopt);
    EXPECT_EQ(items[1].mimeType, QString("text/plain"));
    EXPECT_EQ(items[2].mimeType, QString("image/jpeg"));
    EXPECT_EQ(items[3].type, FileItemType::directory);
    // The 4096 reported for the directory is dropped from the item, though the debug log below
    // still shows it.
    EXPECT_EQ(items[3].size, std::nullopt);
    EXPECT_EQ(items[3].mimeType, std::nullopt);
    EXPECT_EQ(items[3].permissions, FilePermissions::fromOctal(0755));
    EXPECT_EQ(items[3].modifiedAt, QDateTime::fromSecsSinceEpoch(1718000000));
    // Two QDateTime values compare equal when they mean the same instant, so the check above would
    // accept a UTC value too. The time spec therefore needs a check of its own.
    EXPECT_EQ(items[3].modifiedAt->timeSpec(), Qt::LocalTime);

    // Shows that the session's host, port, protocol and stored password travel with the call.
    const auto call = engine->callsTo("listDirectory").first();
    EXPECT_EQ(call.conn.host, "files.example");
    EXPECT_EQ(call.conn.port, 2222);
    EXPECT_EQ(call.conn.protocol, "sftp");
    EXPECT_EQ(call.conn.password, "pw");
    EXPECT_TRUE(logged(LogLevel::debug, "Listing directory: /srv"));
    EXPECT_TRUE(logged(LogLevel::info, "Received 4 entries from server for path: /srv"));
    EXPECT_TRUE(logged(LogLevel::debug, "  Entry: src (isDir: true, size: 4096)"));
}

TEST_F(FileOperationsTest, ConvertingSingleEntries)
{
    // The engine counts in unsigned 64 bits and the item in signed 64 bits. A size that does not
    // fit is capped at the signed maximum; a plain cast would turn this one into -1.
    const FileItemModel big =
        FileOperationsService::_convertApiFileEntry(entry("big.iso", false, std::numeric_limits<std::uint64_t>::max()));
    EXPECT_EQ(big.size, std::numeric_limits<qint64>::max());
    // 0100755 has the regular-file bit set, which must not disturb the nine permission characters.
    const FileItemModel exe = FileOperationsService::_convertApiFileEntry(entry("run.sh", false, 1, 0100755u));
    EXPECT_EQ(exe.permissions->toUnixString(), "rwxr-xr-x");
    const FileItemModel plain = FileOperationsService::_convertApiFileEntry(entry("x", false));
    EXPECT_EQ(plain.permissions, std::nullopt);
    EXPECT_EQ(plain.modifiedAt, std::nullopt);
    EXPECT_FALSE(plain.isSelected);
    EXPECT_EQ(plain.owner, std::nullopt);

    // The listing's type comes from the MIME database (its table: fileitemmodel_test).
    EXPECT_EQ(FileOperationsService::_guessMimeType("backup.tar.gz"), QString("application/gzip"));
}

TEST_F(FileOperationsTest, FailuresByOperation)
{
    // Not connected.
    EXPECT_THROW(testing_support::await(ops->listDirectory("/")), NotConnectedError);
    // Without a session, transfers, extraction, chmod and the two support queries throw, just as
    // listing does, so the caller can tell a missing connection from a failed operation.
    EXPECT_THROW(testing_support::await(ops->uploadFile("/l", "/r")), NotConnectedError);
    EXPECT_THROW(testing_support::await(ops->downloadFile("/r", "/l")), NotConnectedError);
    EXPECT_THROW(testing_support::await(ops->extractArchive("/a.zip", "/")), NotConnectedError);
    EXPECT_THROW(ops->isExtractSupported(), NotConnectedError);
    EXPECT_THROW(ops->isChmodSupported(), NotConnectedError);
    EXPECT_THROW(testing_support::await(ops->chmod("/a", 0644)), NotConnectedError);
    // These operations have a plain result instead: false for create, delete and rename, and "/"
    // for the current directory. They do not throw even when there is no session.
    EXPECT_FALSE(testing_support::await(ops->createDirectory("/d")));
    EXPECT_FALSE(testing_support::await(ops->deleteItem("/d", true)));
    EXPECT_FALSE(testing_support::await(ops->rename("/a", "/b")));
    EXPECT_EQ(testing_support::await(ops->getCurrentDirectory()), "/");
    // The missing session is noticed before anything is sent, so the engine sees no call from any
    // of the operations above.
    EXPECT_TRUE(engine->calls.isEmpty());

    // Engine errors.
    open();
    const ApiError denied("PERMISSION_DENIED", "Permission denied");
    // The fake is told to fail by operation name. Both delete variants are listed because
    // deleteItem chooses between them.
    for (const char *op : {"listDirectory", "getCurrentDirectory", "createDirectory", "deleteFile", "deleteDirectory",
                           "renameItem", "uploadFile", "downloadFile", "extractArchive", "executeSshScript"})
        engine->failAlways(op, denied);
    // EXPECT_THROW would prove the type alone. Catching by hand also shows that the engine's error
    // code reaches the caller unchanged after the failure was logged.
    try {
        testing_support::await(ops->listDirectory("/"));
        FAIL();
    } catch (const ApiError &e) {
        EXPECT_EQ(e.code(), "PERMISSION_DENIED");
    }
    EXPECT_TRUE(logged(LogLevel::error, "Failed to list directory: [PERMISSION_DENIED] Permission denied"));
    // An engine error is handled like a missing session here: the fallback is the root directory.
    EXPECT_EQ(testing_support::await(ops->getCurrentDirectory()), "/");
    EXPECT_FALSE(testing_support::await(ops->createDirectory("/d")));
    EXPECT_FALSE(testing_support::await(ops->deleteItem("/d", false)));
    EXPECT_TRUE(
        logged(LogLevel::error, "FileOpsService: Failed to delete - error: Permission denied (PERMISSION_DENIED)"));
    EXPECT_FALSE(testing_support::await(ops->rename("/a", "/b")));
    // Transfers and extraction pass the engine's error on, since their normal results, a byte
    // count or an extraction result, are not used to report it.
    EXPECT_THROW(testing_support::await(ops->uploadFile("/l", "/r")), ApiError);
    EXPECT_THROW(testing_support::await(ops->downloadFile("/r", "/l")), ApiError);
    EXPECT_THROW(testing_support::await(ops->extractArchive("/a.zip", "/x")), ApiError);
    // chmod differs by cause: with no session it throws, as checked above, but an engine error
    // becomes false.
    EXPECT_FALSE(testing_support::await(ops->chmod("/a", 0644)));
}

TEST_F(FileOperationsTest, SuccessesByOperation)
{
    open();
    engine->currentDirectory = "/home/deploy";
    // The largest unsigned count is used so that both transfers below must cap it: they return the
    // signed 64-bit maximum and not a negative number.
    engine->transferredBytes = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(testing_support::await(ops->getCurrentDirectory()), "/home/deploy");
    EXPECT_TRUE(testing_support::await(ops->createDirectory("/d")));
    EXPECT_TRUE(logged(LogLevel::info, "Creating directory: /d"));
    // The second argument alone picks the engine operation: true leads to deleteDirectory, false
    // to deleteFile. The service does not ask the server what the path is.
    EXPECT_TRUE(testing_support::await(ops->deleteItem("/d", true)));
    EXPECT_TRUE(testing_support::await(ops->deleteItem("/f", false)));
    EXPECT_EQ(engine->callsTo("deleteDirectory").first().args, QStringList({"/d"}));
    EXPECT_EQ(engine->callsTo("deleteFile").first().args, QStringList({"/f"}));
    EXPECT_TRUE(logged(LogLevel::info, "FileOpsService: Deleting: /d (isDirectory: true)"));
    EXPECT_TRUE(testing_support::await(ops->rename("/a", "/b")));
    EXPECT_TRUE(logged(LogLevel::info, "Renaming: /a -> /b"));
    EXPECT_EQ(testing_support::await(ops->uploadFile("/l", "/r")), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(logged(LogLevel::info, "Uploading: /l -> /r"));
    EXPECT_EQ(testing_support::await(ops->downloadFile("/r", "/l")), std::numeric_limits<qint64>::max());
    EXPECT_TRUE(logged(LogLevel::info, "Downloading: /r -> /l"));
    const ExtractResult extracted = testing_support::await(ops->extractArchive("/a.zip", "/x"));
    EXPECT_TRUE(extracted.success);
    EXPECT_EQ(engine->callsTo("extractArchive").first().args, QStringList({"/a.zip", "/x"}));
    EXPECT_TRUE(logged(LogLevel::info, "Extracting archive: /a.zip to /x"));
    EXPECT_TRUE(logged(LogLevel::info, "Archive extracted: Extracted"));
    EXPECT_TRUE(ops->isExtractSupported());
    // The engine is asked by protocol name, taken from the open session, and not by connection.
    EXPECT_EQ(engine->callsTo("isExtractSupported").first().args, QStringList({"sftp"}));
    EXPECT_TRUE(ops->isChmodSupported());
}

TEST_F(FileOperationsTest, ChmodPassesModeAndPathAsScriptValuesAndChecksTheExitCode)
{
    struct Case
    {
        const char *path;
        int mode;
        const char *octal;
    };
    // The mode is a number and the script needs octal text, padded to at least three digits: 420
    // becomes "644", 7 becomes "007", and 2541 = 4*512 + 493 becomes "4755". The paths hold a
    // quote, a leading dash, shell substitutions and a newline, and each must arrive as it was
    // given.
    const Case cases[] = {
        {"/srv/it's here", 420, "644"},         {"/a", 7, "007"}, {"/a", 2541, "4755"}, {"-rf", 0755, "755"},
        {"/$(rm -rf ~)`id`;ls\n", 0600, "600"},
    };
    open();
    for (const Case &c : cases) {
        engine->calls.clear();
        EXPECT_TRUE(testing_support::await(ops->chmod(c.path, c.mode))) << c.path;
        // One chmod is one engine call; there is no extra query before or after it.
        ASSERT_EQ(engine->calls.size(), 1);
        EXPECT_EQ(engine->calls.first().operation, "executeSshScript");
        // The values never enter the script text; "--" keeps "-rf" a name.
        EXPECT_EQ(engine->calls.first().args, QStringList({R"(chmod -- "$1" "$2")", c.octal, c.path}));
        EXPECT_EQ(engine->calls.first().conn.password, "pw");
    }
    EXPECT_TRUE(logged(LogLevel::info, "Chmod: /a to 007"));

    // Here the engine call itself succeeds and the remote command fails. Only the exit code of 1
    // tells them apart, so a service that looked for exceptions alone would report success. The
    // error output is what ends up in the log.
    engine->commandResult = SshCommandResult{1, {}, "chmod: changing permissions: Operation not permitted"};
    EXPECT_FALSE(testing_support::await(ops->chmod("/etc/passwd", 0644)));
    EXPECT_TRUE(logged(LogLevel::error, "chmod failed: chmod: changing permissions: Operation not permitted"));

    engine->calls.clear();
    // Valid modes lie between 0 and 07777. -1 is below that range and 010000 = 4096 is the first
    // value above it. Both are refused before a script is sent, which the empty call list proves.
    EXPECT_FALSE(testing_support::await(ops->chmod("/a", -1)));
    EXPECT_FALSE(testing_support::await(ops->chmod("/a", 010000)));
    EXPECT_TRUE(engine->calls.isEmpty());
}

TEST_F(FileOperationsTest, ChmodNeedsSftp)
{
    // chmod runs as an SSH script, so it is offered for SFTP alone. With the other two protocols
    // it returns false without contacting the engine; it does not throw, because a session does
    // exist.
    for (Protocol p : {Protocol::ftp, Protocol::ftps}) {
        open(p);
        engine->calls.clear();
        EXPECT_FALSE(ops->isChmodSupported());
        EXPECT_FALSE(testing_support::await(ops->chmod("/a", 0644)));
        EXPECT_TRUE(engine->calls.isEmpty());
    }
}

TEST_F(FileOperationsTest, ACallInFlightKeepsTheParametersItStartedWith)
{
    open();
    // The call is started but not awaited, so that the disconnect on the next line falls between
    // its start and its end.
    auto listing = ops->listDirectory("/");
    registry.get(serverSessionProvider)->disconnect();
    testing_support::await(std::move(listing));
    // The parameters are taken when the operation is called. If they were read from the session
    // later, this call would find it already closed.
    EXPECT_EQ(engine->callsTo("listDirectory").first().conn.host, "files.example");
}

TEST_F(FileOperationsTest, OperationsUseTheParametersTheOpeningTestedWithoutReadingSecretsAgain)
{
    // The open() helper is not used because this test needs key authentication, its own secrets,
    // and the record of the opening test that the helper clears.
    ServerModel s = ServerModel::create("Keys", "keys.example", 2200, "deploy", Protocol::sftp, AuthMethod::privateKey);
    s.id = "9";
    // The blanks around the path are deliberate: the parameters checked below hold the path
    // without them.
    s.privateKeyPath = " /keys/id_ed25519 ";
    secrets->values.insert("varnex_server_9", "pw-9");
    secrets->values.insert("varnex_server_9_keypass", "phrase-9");
    // Counting starts right before the opening, so the expected 2 covers nothing but what opening
    // reads.
    secrets->reads = 0;
    ASSERT_TRUE(testing_support::await(registry.get(serverSessionProvider)->open(s)).success);
    EXPECT_EQ(secrets->reads, 2); // the password and the pass phrase, once each
    // A secret changed after opening does not reach the open server's calls.
    secrets->values.insert("varnex_server_9", "changed");

    testing_support::await(ops->listDirectory("/"));
    EXPECT_TRUE(testing_support::await(ops->chmod("/a", 0644)));
    // The count has not moved after two operations, so they did not go back to the secret store.
    EXPECT_EQ(secrets->reads, 2);
    // The parameters used for the opening test serve as the reference for every later call. The
    // password must still be "pw-9" although the store now says "changed".
    const ConnectionParams tested = engine->callsTo("testConnection").first().conn;
    EXPECT_EQ(tested.host, "keys.example");
    EXPECT_EQ(tested.port, 2200);
    EXPECT_EQ(tested.password, "pw-9");
    EXPECT_EQ(tested.keyPath, QString("/keys/id_ed25519"));
    EXPECT_EQ(tested.keyPassphrase, QString("phrase-9"));
    for (const char *op : {"listDirectory", "executeSshScript"}) {
        const ConnectionParams used = engine->callsTo(op).first().conn;
        // The tuples compare seven fields one by one, which needs no equality operator on the
        // parameter type. A field added to the parameters has to be added to both sides here, or
        // it goes unchecked.
        EXPECT_EQ(std::tie(used.host, used.port, used.protocol, used.username, used.password, used.keyPath,
                           used.keyPassphrase),
                  std::tie(tested.host, tested.port, tested.protocol, tested.username, tested.password, tested.keyPath,
                           tested.keyPassphrase))
            << op;
    }
}
