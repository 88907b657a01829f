// Every file operation of the engine against a real vsftpd, over plain FTP
// and explicit FTPS.
#include "enginetestsupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// Drives the engine's C API against live FTP servers and checks the outcome from both ends: the
// code the API returns, and the files read straight from disk, since the servers work on the local
// filesystem. Each test runs once per mode, and one server per mode is started for the whole
// suite, so its log and the engine's kept sessions carry over from test to test. Tests that count
// log lines therefore take a baseline first and compare against it. Scratch folders belong to the
// fixture object, which is new for each test.
class FtpOperations : public ::testing::TestWithParam<FtpServer::Mode>
{
protected:
    static void SetUpTestSuite()
    {
        for (auto mode : {FtpServer::Mode::Plain, FtpServer::Mode::Tls}) {
            // The server is trusted and its connection data read before the pointer moves into the
            // map; after the move, server is null.
            auto server = std::make_unique<FtpServer>(mode);
            trust(*server);
            connections[mode] = ftpConn(*server);
            servers[mode] = std::move(server);
        }
    }
    static void TearDownTestSuite()
    {
        // The engine shuts down while the servers still run, so its kept sessions end against a
        // live peer. Clearing the map first would take the servers away beneath them.
        rc_shutdown();
        servers.clear();
    }
    // at() throws for a mode that was never set up, where operator[] would quietly insert an empty
    // entry.
    const Conn &conn() const { return connections.at(GetParam()); }
    FtpServer &server() const { return *servers.at(GetParam()); }

    // The transfer id is fixed, so a test can ask for the progress of the latest upload as
    // "ftp-up". The byte count goes through a local, which lets callers that don't need it pass
    // nothing.
    Outcome upload(const std::string &local, const std::string &remote, uint64_t offset = 0, uint64_t *bytes = nullptr)
    {
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_upload_file_tracked(&c, local.c_str(), remote.c_str(), offset, "ftp-up", &n));
        if (bytes)
            *bytes = n;
        return o;
    }
    Outcome download(const std::string &remote, const std::string &local, uint64_t offset = 0, uint64_t *bytes = nullptr)
    {
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), offset, "ftp-down", &n));
        if (bytes)
            *bytes = n;
        return o;
    }

    static std::map<FtpServer::Mode, std::unique_ptr<FtpServer>> servers;
    static std::map<FtpServer::Mode, Conn> connections;
    ScratchDir scratch;
};
std::map<FtpServer::Mode, std::unique_ptr<FtpServer>> FtpOperations::servers;
std::map<FtpServer::Mode, Conn> FtpOperations::connections;

TEST_P(FtpOperations, ListingKeepsAwkwardNamesWithSizeTimeAndPermissions)
{
    // Each name breaks a different shortcut: splitting a listing line on spaces, trimming leading
    // blanks, skipping dot files, or treating the path as a URL, where %41 would turn into A and #
    // would cut the rest off.
    const std::vector<std::string> names = {"with space.txt", "quote's \"double\".txt", "ünïcödé-日本.txt",
                                            ".hidden", "  leading spaces", "-dash", "semi;colon %41 #hash"};
    // Sizes run from 1 to 7 bytes, so a size attached to the wrong name shows up.
    for (size_t i = 0; i < names.size(); ++i)
        scratch.writeFile(names[i], std::string(i + 1, 'x'));
    scratch.makeDir("folder with space");

    std::vector<Entry> entries;
    Outcome o = list(conn(), scratch.path(), entries);
    ASSERT_TRUE(o.ok) << o.message;
    // Seven files plus the folder give 8 entries; a stray "." or ".." would also break this count.
    EXPECT_EQ(entries.size(), names.size() + 1);
    for (size_t i = 0; i < names.size(); ++i) {
        const Entry *e = find(entries, names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_FALSE(e->isDirectory);
        EXPECT_EQ(e->size, i + 1);
        EXPECT_EQ(e->path, scratch.path() + "/" + names[i]);
        ASSERT_TRUE(e->permissions);
        // The value carries the file type bits as well: 0100000 for a regular file plus 0644.
        EXPECT_EQ(*e->permissions, 0100644u);
        // The time must be present before it is dereferenced. Dropped seconds alone can put it up
        // to 59 s behind, hence a tolerance in minutes rather than an exact match.
        ASSERT_TRUE(e->modified);
        // LIST shows minutes in the server's zone (UTC here).
        EXPECT_LT(std::llabs(*e->modified - std::time(nullptr)), 180);
    }
    const Entry *folder = find(entries, "folder with space");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isDirectory);
    EXPECT_EQ(find(entries, "."), nullptr);
    EXPECT_EQ(find(entries, ".."), nullptr);

    // Into the folder with a space, and a relative path from the login folder.
    ASSERT_TRUE(list(conn(), scratch / "folder with space", entries).ok);
    // entries still held the parent's listing before this call, so being empty also shows that old
    // results are replaced.
    EXPECT_TRUE(entries.empty());
    // Drops the home folder and the slash after it: /home/u/s becomes s. This needs the scratch
    // folder to lie below the login home.
    const std::string relative = scratch.path().substr(testAccount().home.size() + 1);
    ASSERT_TRUE(list(conn(), relative, entries).ok);
    EXPECT_NE(find(entries, "with space.txt"), nullptr);
}

TEST_P(FtpOperations, CurrentDirectoryIsTheLoginHome)
{
    rc_connection c = conn().c();
    char *dir = nullptr;
    ASSERT_TRUE(take(rc_get_current_directory(&c, &dir)).ok);
    EXPECT_EQ(std::string(dir), testAccount().home);
    rc_string_free(dir);
}

// FTP servers tend to answer these failures with the same 550 reply, so the distinct codes
// expected here can't come from the reply number alone.
TEST_P(FtpOperations, FoldersAndFilesAreCreatedRenamedAndDeletedWithPreciseErrors)
{
    rc_connection c = conn().c();
    const std::string dir = scratch / "made dir";
    ASSERT_TRUE(take(rc_create_directory(&c, dir.c_str())).ok);
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(take(rc_create_directory(&c, dir.c_str())).code, "ALREADY_EXISTS");
    EXPECT_EQ(take(rc_create_directory(&c, (scratch / "missing/child").c_str())).code, "NOT_FOUND");

    scratch.writeFile("made dir/file.txt", "hello");
    EXPECT_EQ(take(rc_delete_directory(&c, dir.c_str())).code, "NOT_EMPTY");
    EXPECT_EQ(take(rc_delete_file(&c, dir.c_str())).code, "INVALID_ARGUMENT");

    // A plain rename on a POSIX filesystem replaces an existing target silently. The engine has to
    // refuse instead, and the content check shows the target was untouched.
    scratch.writeFile("other.txt", "keep me");
    EXPECT_EQ(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "other.txt").c_str())).code,
              "ALREADY_EXISTS");
    EXPECT_EQ(readFile(scratch / "other.txt"), "keep me");
    // This also shows that the refused rename left the source in place.
    ASSERT_TRUE(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "renamed.txt").c_str())).ok);
    EXPECT_EQ(readFile(scratch / "renamed.txt"), "hello");
    EXPECT_EQ(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "again.txt").c_str())).code,
              "NOT_FOUND");

    // Succeeds now because the rename moved the only file out of the folder.
    ASSERT_TRUE(take(rc_delete_directory(&c, dir.c_str())).ok);
    ASSERT_TRUE(take(rc_delete_file(&c, (scratch / "renamed.txt").c_str())).ok);
    EXPECT_EQ(take(rc_delete_file(&c, (scratch / "renamed.txt").c_str())).code, "NOT_FOUND");
    EXPECT_EQ(take(rc_delete_directory(&c, dir.c_str())).code, "NOT_FOUND");
}

TEST_P(FtpOperations, UploadAndDownloadKeepEveryByte)
{
    // Covers the empty file, a single byte, and 3158073 bytes, which is not a multiple of any
    // usual buffer size.
    for (size_t size : {size_t(0), size_t(1), size_t(3 * 1024 * 1024 + 12345)}) {
        SCOPED_TRACE(size);
        const std::string data = randomBytes(size, uint32_t(size) + 1);
        const std::string local = localDir() + "/ftp-up";
        writeFile(local, data);
        uint64_t bytes = 0;
        const std::string remote = scratch / ("file " + std::to_string(size));
        Outcome o = upload(local, remote, 0, &bytes);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(bytes, size);
        EXPECT_EQ(sha256(readFile(remote)), sha256(data));

        rc_connection c = conn().c();
        int exists = 0;
        uint64_t remoteSize = 0;
        // Existence is reported apart from the size, so the empty file (exists 1, size 0) differs
        // from a missing one.
        ASSERT_TRUE(take(rc_get_remote_file_size(&c, remote.c_str(), &exists, &remoteSize)).ok);
        EXPECT_EQ(exists, 1);
        EXPECT_EQ(remoteSize, size);

        const std::string back = localDir() + "/ftp-down";
        // These 38 bytes are longer than the first two payloads, so a download that failed to
        // truncate would leave a tail behind.
        writeFile(back, "old content that must go away entirely");
        o = download(remote, back, 0, &bytes);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(bytes, size);
        EXPECT_EQ(sha256(readFile(back)), sha256(data));
    }
    rc_connection c = conn().c();
    // Starts at 1 so that the 0 must come from the call. A missing file is a successful answer
    // here, even when its parent folders are missing too.
    int exists = 1;
    uint64_t remoteSize = 0;
    ASSERT_TRUE(take(rc_get_remote_file_size(&c, (scratch / "nope").c_str(), &exists, &remoteSize)).ok);
    EXPECT_EQ(exists, 0);
    ASSERT_TRUE(take(rc_get_remote_file_size(&c, (scratch / "no/such/dir/file").c_str(), &exists, &remoteSize)).ok);
    EXPECT_EQ(exists, 0);
}

// Many small files in a row, three callers at a time, as a queue does: each
// session carries one file after another over its kept control connection.
TEST_P(FtpOperations, ManySmallFilesInARowReuseTheLoginAndLandIntact)
{
    constexpr int kCallers = 3;
    constexpr int kFilesPerCaller = 25;
    const size_t loginsBefore = countLines(server().log(), "OK LOGIN");
    std::vector<std::string> contents(kCallers * kFilesPerCaller);
    for (size_t i = 0; i < contents.size(); ++i) {
        // Sizes vary below 6000 bytes, starting with an empty file: index 15 gives 5955 and index
        // 16 wraps to 352.
        contents[i] = randomBytes((i * 397) % 6000, uint32_t(i) + 100);
        writeFile(localDir() + "/small-" + std::to_string(i), contents[i]);
    }
    // Sized up front so that each thread writes only its own slots and no lock is needed; the
    // results are checked after the join.
    std::vector<Outcome> outcomes(contents.size());
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        callers.emplace_back([&, t] {
            rc_connection c = conn().c();
            for (int k = 0; k < kFilesPerCaller; ++k) {
                // Gives each caller its own block of 25: caller 2 with k = 24 reaches 74, the last
                // file.
                const size_t i = size_t(t * kFilesPerCaller + k);
                const std::string local = localDir() + "/small-" + std::to_string(i);
                const std::string remote = scratch / ("small-" + std::to_string(i));
                outcomes[i] = take(rc_upload_file(&c, local.c_str(), remote.c_str(), nullptr));
            }
        });
    }
    for (auto &caller : callers)
        caller.join();
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(outcomes[i].ok) << outcomes[i].message;
        EXPECT_EQ(sha256(readFile(scratch / ("small-" + std::to_string(i)))), sha256(contents[i]));
    }
    // 75 uploads may cost at most three logins. Fewer is fine, since a session kept from an
    // earlier test can be reused.
    EXPECT_LE(countLines(server().log(), "OK LOGIN") - loginsBefore, size_t(kCallers));

    // And back, one after another through the same session.
    for (size_t i = 0; i < contents.size(); i += 7) {
        SCOPED_TRACE(i);
        const std::string back = localDir() + "/small-back";
        ASSERT_TRUE(download(scratch / ("small-" + std::to_string(i)), back).ok);
        EXPECT_EQ(sha256(readFile(back)), sha256(contents[i]));
    }
}

TEST_P(FtpOperations, TransfersResumeFromTheOffset)
{
    const std::string data = randomBytes(2 * 1024 * 1024 + 99, 21);
    const uint64_t half = data.size() / 2;

    const std::string remote = scratch.writeFile("source.bin", data);
    const std::string local = localDir() + "/ftp-resume";
    // The local file is tried at exactly the offset, 8 junk bytes past it, and far short of it.
    // Appending blindly would keep the junk, and seeking past the 5 bytes would leave a gap; the
    // hash catches both.
    for (const std::string &before : {data.substr(0, half), data.substr(0, half) + "JUNKJUNK", data.substr(0, 5)}) {
        writeFile(local, before);
        uint64_t bytes = 0;
        ASSERT_TRUE(download(remote, local, half, &bytes).ok);
        // The count includes the part before the offset: 2097251, not the 1048626 bytes that
        // remained.
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(local)), sha256(data));
    }

    writeFile(local, data);
    // The surplus here makes the target longer than the finished file (3145876 against 2097251
    // bytes), so overwriting in place from the offset would still leave a tail.
    for (const std::string &before : {data.substr(0, half), data.substr(0, half) + std::string(data.size(), 'J'),
                                      data.substr(0, 5)}) {
        const std::string target = scratch.writeFile("target.bin", before);
        uint64_t bytes = 0;
        Outcome o = upload(local, target, half, &bytes);
        ASSERT_TRUE(o.ok) << o.message << server().log().substr(server().log().size() > 6000 ? server().log().size() - 6000 : 0);
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(target)), sha256(data));
    }
    uint64_t transferred = 0, total = 0;
    // Progress stays readable by id after the transfer has ended; this is the last upload of the
    // loop.
    ASSERT_EQ(rc_get_transfer_progress("ftp-up", &transferred, &total), 1);
    EXPECT_EQ(transferred, data.size());
    EXPECT_EQ(total, data.size());
}

TEST_P(FtpOperations, MissingPathsAndRefusedAccessAreReportedAsSuch)
{
    const std::string locked = scratch.path() + "/locked";
    // Created by the test process with owner-only rights, so the FTP login, being another user, is
    // kept out.
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    const std::string rootFile = scratch.path() + "/root-only.txt";
    writeFile(rootFile, "root only");
    ::chmod(rootFile.c_str(), 0600);

    std::vector<Entry> entries;
    EXPECT_EQ(list(conn(), scratch / "absent", entries).code, "NOT_FOUND");
    EXPECT_EQ(list(conn(), locked, entries).code, "PERMISSION_DENIED");
    const std::string local = localDir() + "/ftp-denied";
    EXPECT_EQ(download(rootFile, local).code, "PERMISSION_DENIED");
    EXPECT_EQ(download(scratch / "absent.bin", local).code, "NOT_FOUND");
    // The local source must exist, or the uploads could fail for a local reason instead of the
    // remote one under test.
    writeFile(local, "data");
    EXPECT_EQ(upload(local, locked + "/new.txt").code, "PERMISSION_DENIED");
    EXPECT_EQ(upload(local, scratch / "absent/new.txt").code, "NOT_FOUND");
    rc_connection c = conn().c();
    EXPECT_EQ(take(rc_create_directory(&c, (locked + "/sub").c_str())).code, "PERMISSION_DENIED");
}

// A line break ends an FTP command, so a path holding one would reach the server as two commands,
// the second a DELE of the victim file. Both CRLF and a bare LF must be refused.
TEST_P(FtpOperations, LineBreaksInPathsAreRefusedBeforeAnythingIsSent)
{
    scratch.writeFile("victim.txt", "still here");
    const size_t deletesBefore = countLines(server().log(), "DELE");
    rc_connection c = conn().c();
    const std::string injected = scratch.path() + "/x\r\nDELE " + scratch.path() + "/victim.txt";
    const std::string injectedLf = scratch.path() + "/x\nDELE " + scratch.path() + "/victim.txt";
    for (const std::string &path : {injected, injectedLf}) {
        EXPECT_EQ(take(rc_create_directory(&c, path.c_str())).code, "INVALID_ARGUMENT");
        EXPECT_EQ(take(rc_delete_file(&c, path.c_str())).code, "INVALID_ARGUMENT");
        EXPECT_EQ(take(rc_rename_item(&c, (scratch / "victim.txt").c_str(), path.c_str())).code, "INVALID_ARGUMENT");
        std::vector<Entry> entries;
        EXPECT_EQ(list(conn(), path, entries).code, "INVALID_ARGUMENT");
        EXPECT_EQ(download(path, localDir() + "/inj").code, "INVALID_ARGUMENT");
    }
    // A copy, so the suite's shared connection keeps its real user. The user name travels in a
    // command line as well and needs the same check.
    Conn bad = conn();
    bad.user = testAccount().user + "\r\nDELE " + scratch.path() + "/victim.txt";
    rc_connection bc = bad.c();
    char *dir = nullptr;
    EXPECT_EQ(take(rc_get_current_directory(&bc, &dir)).code, "INVALID_ARGUMENT");
    EXPECT_EQ(readFile(scratch / "victim.txt"), "still here");
    // An unchanged count shows that no DELE reached the server, not merely that one failed.
    EXPECT_EQ(countLines(server().log(), "DELE"), deletesBefore);
}

TEST_P(FtpOperations, ExtractionIsNotOfferedOverFtp)
{
    rc_connection c = conn().c();
    rc_extract_result *x = nullptr;
    EXPECT_EQ(take(rc_extract_archive(&c, (scratch / "a.zip").c_str(), nullptr, &x)).code, "NOT_SUPPORTED");
    // The result pointer must stay null on refusal, leaving the caller nothing to free.
    EXPECT_EQ(x, nullptr);
}

// The generator ends test names in Ftp or Ftps instead of an index.
INSTANTIATE_TEST_SUITE_P(Modes, FtpOperations, ::testing::Values(FtpServer::Mode::Plain, FtpServer::Mode::Tls),
                         [](const auto &info) { return info.param == FtpServer::Mode::Plain ? "Ftp" : "Ftps"; });

} // namespace
