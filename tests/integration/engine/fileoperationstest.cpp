// Every file operation of the engine against real servers: OpenSSH (SFTP) and
// vsftpd over plain FTP and explicit FTPS. What all protocols share runs once
// per protocol; remote commands and extraction (SSH) and the FTP control
// connection have their own tests.
#include "protocolsuite.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// Servers start on first use and stop when the suite ends.
class Operations : public ProtocolSuite
{
protected:
    // Untracked transfers replace the target; tracked ones start at offset.
    Outcome upload(const std::string &local, const std::string &remote, uint64_t *bytes = nullptr)
    {
        // The helpers start from a count of 0 and hand it back even when the call fails, so a test
        // never reads an uninitialised value.
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_upload_file(&c, local.c_str(), remote.c_str(), &n));
        if (bytes) *bytes = n;
        return o;
    }
    Outcome download(const std::string &remote, const std::string &local, uint64_t *bytes = nullptr)
    {
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_download_file(&c, remote.c_str(), local.c_str(), &n));
        if (bytes) *bytes = n;
        return o;
    }
    // The id is the key under which rc_get_transfer_progress reports this transfer. The offset is
    // the number of bytes taken as already present in the target.
    Outcome uploadTracked(const std::string &local, const std::string &remote, uint64_t offset, const char *id,
                          uint64_t *bytes = nullptr)
    {
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_upload_file_tracked(&c, local.c_str(), remote.c_str(), offset, id, &n));
        if (bytes) *bytes = n;
        return o;
    }
    Outcome downloadTracked(const std::string &remote, const std::string &local, uint64_t offset, const char *id,
                            uint64_t *bytes = nullptr)
    {
        rc_connection c = conn().c();
        uint64_t n = 0;
        Outcome o = take(rc_download_file_tracked(&c, remote.c_str(), local.c_str(), offset, id, &n));
        if (bytes) *bytes = n;
        return o;
    }

    // A new fixture object is made for each test, so each one, on each protocol, starts with its
    // own folder.
    ScratchDir scratch;
};

// Runs on every protocol.
class FileOperations : public Operations, public ::testing::WithParamInterface<Peer>
{
protected:
    // The test parameter selects the server, so one test body runs unchanged on each protocol.
    Peer peer() const override { return GetParam(); }
};

TEST_P(FileOperations, ListingKeepsAwkwardNamesWithSizeTimeAndPermissions)
{
    std::vector<std::string> names = {
        "with space.txt", "quote's \"double\".txt", "ünïcödé-日本.txt", ".hidden", "  leading spaces",
        "-dash",          "semi;colon %41 #hash"};
    // FTP listings are lines: a name with a line break cannot be listed there.
    if (overSsh()) names.push_back("new\nline");
    // Each file has a different size, from 1 byte for the first name upwards, so a listing that
    // pairs a name with another file's size fails.
    for (size_t i = 0; i < names.size(); ++i) scratch.writeFile(names[i], std::string(i + 1, 'x'));
    scratch.makeDir("folder with space");
    // The link is created directly on disk, because the servers serve this machine's file system.
    ASSERT_EQ(::symlink((scratch / "folder with space").c_str(), (scratch / "link-to-folder").c_str()), 0);

    std::vector<Entry> entries;
    Outcome o = list(conn(), scratch.path(), entries);
    ASSERT_TRUE(o.ok) << o.message;
    // The two extra entries are the folder and the link: 9 over FTP and, with the line-break name,
    // 10 over SSH.
    EXPECT_EQ(entries.size(), names.size() + 2);
    // FTP's LIST shows minutes in the server's zone (UTC here).
    const int64_t slack = overSsh() ? 120 : 180;
    for (size_t i = 0; i < names.size(); ++i) {
        const Entry *e = find(entries, names[i]);
        ASSERT_NE(e, nullptr) << names[i];
        EXPECT_FALSE(e->isDirectory);
        EXPECT_EQ(e->size, i + 1);
        EXPECT_EQ(e->path, scratch.path() + "/" + names[i]);
        ASSERT_TRUE(e->permissions);
        // The value holds the file type as well as the mode: 0100000 for a regular file plus 0644.
        EXPECT_EQ(*e->permissions, 0100644u);
        ASSERT_TRUE(e->modified);
        EXPECT_LT(std::llabs(*e->modified - std::time(nullptr)), slack);
    }
    const Entry *folder = find(entries, "folder with space");
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(folder->isDirectory);
    const Entry *link = find(entries, "link-to-folder");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isDirectory) << "a link to a folder opens like a folder";
    ASSERT_TRUE(link->permissions);
    // 0170000 masks out the file type and 0120000 is a symbolic link. So isDirectory follows the
    // link while permissions describe the link itself.
    EXPECT_EQ(*link->permissions & 0170000, 0120000u) << "but its type stays a link's";
    // The entries for the folder itself and its parent must be filtered out, or a caller walking
    // the tree would loop.
    EXPECT_EQ(find(entries, "."), nullptr);
    EXPECT_EQ(find(entries, ".."), nullptr);

    // Into the folder with a space, and a relative path from the login folder.
    ASSERT_TRUE(list(conn(), scratch / "folder with space", entries).ok);
    // The listing has replaced the contents of entries, so the pointers found above must not be
    // used from here on.
    EXPECT_TRUE(entries.empty());
    // Cuts off the home folder and the slash after it. With home "/home/u" and the path
    // "/home/u/s1", substr(8) leaves "s1". This needs the scratch folder to lie below the home.
    const std::string relative = scratch.path().substr(testAccount().home.size() + 1);
    ASSERT_TRUE(list(conn(), relative, entries).ok);
    EXPECT_NE(find(entries, "with space.txt"), nullptr);
}

namespace {
// Receives a batched listing and keeps the batches apart, so tests can check how the entries were
// split as well as what they were.
struct Batches
{
    std::vector<std::vector<std::string>> names;
    // The default is never reached, so the listing runs to its end.
    size_t stopAfter = SIZE_MAX;

    // Static so that it can be passed as a C callback; user carries the object.
    static int take(const rc_file_entry *entries, size_t count, void *user)
    {
        auto *self = static_cast<Batches *>(user);
        std::vector<std::string> batch;
        // Copies the names, so nothing points into the engine's array after the callback returns.
        for (size_t i = 0; i < count; ++i) batch.emplace_back(entries[i].name);
        self->names.push_back(std::move(batch));
        // Nonzero asks the engine to stop. With stopAfter 1 the first batch already gives 1.
        return self->names.size() >= self->stopAfter ? 1 : 0;
    }
    std::vector<std::string> joined() const
    {
        std::vector<std::string> all;
        for (const auto &b : names) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
};
} // namespace

TEST_P(FileOperations, BatchedListingHandsOverTheWholeFolderInTheServersOrder)
{
    // 2,500 entries: 25 answers from sshd, so the first batch comes before the rest.
    for (int i = 0; i < 2500; ++i) scratch.writeFile("f" + std::to_string(i), "");
    // The unbatched listing is the reference for both content and order, so the comparison below
    // does not sort.
    std::vector<Entry> whole;
    ASSERT_TRUE(list(conn(), scratch.path(), whole).ok);
    std::vector<std::string> expected;
    for (const auto &e : whole) expected.push_back(e.name);

    rc_connection c = conn().c();
    Batches batches;
    Outcome o = take(rc_list_directory_batched(&c, scratch.path().c_str(), &Batches::take, &batches));
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(batches.joined(), expected);
    if (overSsh()) {
        // Checked over SSH alone; over FTP the test accepts the whole folder in a single batch.
        ASSERT_GE(batches.names.size(), 2u);
        EXPECT_LT(batches.names.front().size(), expected.size()) << "the first answer goes out alone";
    }

    // Stopped after the first batch: no error, and the session serves the next call.
    Batches first;
    first.stopAfter = 1;
    o = take(rc_list_directory_batched(&c, scratch.path().c_str(), &Batches::take, &first));
    ASSERT_TRUE(o.ok) << o.message;
    // One batch means the callback was not called again after it asked to stop.
    EXPECT_EQ(first.names.size(), 1u);
    // Answers still on their way from the stopped listing must not be taken for the reply to this
    // one.
    ASSERT_TRUE(list(conn(), scratch.path(), whole).ok);
    EXPECT_EQ(whole.size(), expected.size());

    // An empty folder is one empty batch; a missing one an error.
    scratch.makeDir("empty");
    Batches empty;
    ASSERT_TRUE(take(rc_list_directory_batched(&c, (scratch / "empty").c_str(), &Batches::take, &empty)).ok);
    // The callback runs once with a count of 0, so a caller can tell "empty" from "nothing
    // received yet".
    ASSERT_EQ(empty.names.size(), 1u);
    EXPECT_TRUE(empty.names.front().empty());
    Batches missing;
    o = take(rc_list_directory_batched(&c, (scratch / "missing").c_str(), &Batches::take, &missing));
    EXPECT_EQ(o.code, RC_ERR_NOT_FOUND);
    // On an error the callback is not called at all, so a caller never shows a missing folder as
    // an empty one.
    EXPECT_TRUE(missing.names.empty());
}

TEST_P(FileOperations, CurrentDirectoryIsTheLoginHome)
{
    rc_connection c = conn().c();
    // The engine allocates the string and the caller gives it back with rc_string_free.
    char *dir = nullptr;
    ASSERT_TRUE(take(rc_get_current_directory(&c, &dir)).ok);
    EXPECT_EQ(std::string(dir), testAccount().home);
    rc_string_free(dir);
}

// Walks one folder and one file through their whole life, so the order of the steps matters: each
// expected error depends on the state the earlier calls left behind.
TEST_P(FileOperations, FoldersAndFilesAreCreatedRenamedAndDeletedWithPreciseErrors)
{
    rc_connection c = conn().c();
    const std::string dir = scratch / "made dir";
    ASSERT_TRUE(take(rc_create_directory(&c, dir.c_str())).ok);
    struct stat st
    {};
    // Looks at the disk directly, so success is not judged by the engine's own answer.
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(take(rc_create_directory(&c, dir.c_str())).code, "ALREADY_EXISTS");
    // A missing parent is reported and not created along the way.
    EXPECT_EQ(take(rc_create_directory(&c, (scratch / "missing/child").c_str())).code, "NOT_FOUND");

    scratch.writeFile("made dir/file.txt", "hello");
    // The file written just before makes the folder non-empty; deleting a folder must not remove
    // its contents.
    EXPECT_EQ(take(rc_delete_directory(&c, dir.c_str())).code, "NOT_EMPTY");
    // Deleting a folder as if it were a file is the caller's mistake, so it has its own code and
    // is not reported as NOT_FOUND.
    EXPECT_EQ(take(rc_delete_file(&c, dir.c_str())).code, "INVALID_ARGUMENT");

    scratch.writeFile("other.txt", "keep me");
    // Renaming must not replace an existing target. The content is read afterwards because an
    // error code alone would not prove that the file survived.
    EXPECT_EQ(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "other.txt").c_str())).code,
              "ALREADY_EXISTS");
    EXPECT_EQ(readFile(scratch / "other.txt"), "keep me");
    ASSERT_TRUE(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "renamed.txt").c_str())).ok);
    EXPECT_EQ(readFile(scratch / "renamed.txt"), "hello");
    // The file has moved away, so this time the source is what is missing.
    EXPECT_EQ(take(rc_rename_item(&c, (dir + "/file.txt").c_str(), (scratch / "again.txt").c_str())).code, "NOT_FOUND");

    // The rename above took the last file out, so the folder can now be deleted.
    ASSERT_TRUE(take(rc_delete_directory(&c, dir.c_str())).ok);
    ASSERT_TRUE(take(rc_delete_file(&c, (scratch / "renamed.txt").c_str())).ok);
    EXPECT_EQ(take(rc_delete_file(&c, (scratch / "renamed.txt").c_str())).code, "NOT_FOUND");
    EXPECT_EQ(take(rc_delete_directory(&c, dir.c_str())).code, "NOT_FOUND");
    EXPECT_NE(::stat(dir.c_str(), &st), 0);
}

TEST_P(FileOperations, UploadAndDownloadKeepEveryByte)
{
    // 261120: one SFTP read or write at OpenSSH's limit.
    for (size_t size : {size_t(0), size_t(1), size_t(261120), size_t(3 * 1024 * 1024 + 12345)}) {
        // Both kinds of transfer write to the same remote and local names, so the second has to
        // replace what the first left there.
        for (bool tracked : {false, true}) {
            SCOPED_TRACE(std::to_string(size) + (tracked ? " bytes, tracked from 0" : " bytes"));
            // The tracked pass gets another seed. With the same data, the file left by the
            // untracked pass would match even if nothing had been sent.
            const std::string data = randomBytes(size, uint32_t(size) + (tracked ? 1 : 0));
            const std::string local = localDir() + "/up-" + std::to_string(size);
            writeFile(local, data);
            uint64_t bytes = 0;
            const std::string remote = scratch / ("file " + std::to_string(size));
            Outcome o = tracked ? uploadTracked(local, remote, 0, "up-0", &bytes) : upload(local, remote, &bytes);
            ASSERT_TRUE(o.ok) << o.message;
            EXPECT_EQ(bytes, size);
            // Reads the remote file from disk, so an upload error cannot be hidden by a matching
            // error in the download.
            EXPECT_EQ(sha256(readFile(remote)), sha256(data));

            rc_connection c = conn().c();
            int exists = 0;
            uint64_t remoteSize = 0;
            ASSERT_TRUE(take(rc_get_remote_file_size(&c, remote.c_str(), &exists, &remoteSize)).ok);
            EXPECT_EQ(exists, 1);
            EXPECT_EQ(remoteSize, size);

            const std::string back = localDir() + "/down-" + std::to_string(size);
            // This text is 38 bytes long, more than the 0 and 1 byte cases, so a download that
            // overwrites without truncating leaves a tail and fails.
            writeFile(back, "old content that must go away entirely");
            o = tracked ? downloadTracked(remote, back, 0, "down-0", &bytes) : download(remote, back, &bytes);
            ASSERT_TRUE(o.ok) << o.message;
            EXPECT_EQ(bytes, size);
            EXPECT_EQ(sha256(readFile(back)), sha256(data));
        }
    }
    rc_connection c = conn().c();
    for (const std::string &absent : {scratch / "nope", scratch / "no/such/dir/file"}) {
        SCOPED_TRACE(absent);
        // Starts at 1 so that the 0 checked below must come from the call. A missing file and a
        // missing folder on the way to it both count as "does not exist", not as an error.
        int exists = 1;
        uint64_t remoteSize = 7;
        ASSERT_TRUE(take(rc_get_remote_file_size(&c, absent.c_str(), &exists, &remoteSize)).ok);
        EXPECT_EQ(exists, 0);
    }
}

TEST_P(FileOperations, TrackedDownloadResumesFromTheOffset)
{
    const std::string data = randomBytes(2 * 1024 * 1024 + 777, 11);
    const std::string remote = scratch.writeFile("big.bin", data);
    struct Case
    {
        const char *name;
        uint64_t offset;
        std::string localBefore;
    };
    // The file has 2,097,929 bytes, so half is 1,048,964 and falls inside a block, not on a round
    // boundary.
    const uint64_t half = data.size() / 2;
    // The offset is what the caller claims to have, and localBefore is what is really there. 100
    // bytes cannot be continued at 1,048,964, so that case starts at 0. The last case has nothing
    // left to fetch and must still succeed.
    const std::vector<Case> cases = {
        {"exact partial file", half, data.substr(0, half)},
        {"partial file with junk past the offset", half, data.substr(0, half) + std::string(5000, 'J')},
        {"local file shorter than the offset starts over", half, data.substr(0, 100)},
        {"complete file", data.size(), data},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::string local = localDir() + "/resume-down";
        // Rewritten for each case, since the one before left a complete file under the same name.
        writeFile(local, tc.localBefore);
        uint64_t bytes = 0;
        Outcome o = downloadTracked(remote, local, tc.offset, "dl-resume", &bytes);
        ASSERT_TRUE(o.ok) << o.message;
        // The count covers the whole file, including the part that was already there, not just the
        // bytes moved in this call.
        EXPECT_EQ(bytes, data.size());
        EXPECT_EQ(sha256(readFile(local)), sha256(data));
        uint64_t transferred = 0, total = 0;
        // Progress can still be read after the transfer has ended. The id is the same in each
        // case, so a new transfer has to replace the old numbers.
        ASSERT_EQ(rc_get_transfer_progress("dl-resume", &transferred, &total), 1);
        EXPECT_EQ(transferred, data.size());
        EXPECT_EQ(total, data.size());
    }
}

TEST_P(FileOperations, TrackedUploadResumesFromTheOffset)
{
    const std::string data = randomBytes(2 * 1024 * 1024 + 333, 12);
    const std::string local = localDir() + "/resume-up";
    writeFile(local, data);
    // The upload claims 1,048,742 of 2,097,485 bytes in each case; what differs is what the server
    // really holds.
    const uint64_t half = data.size() / 2;
    struct Case
    {
        const char *name;
        std::string remoteBefore;
    };
    // In the second case the remote file has 3,146,227 bytes. Writing the second half alone would
    // leave junk behind the end, so the file must also be cut to the length of the source.
    const std::vector<Case> cases = {
        {"exact partial file", data.substr(0, half)},
        {"remote longer than the source is cut", data.substr(0, half) + std::string(data.size(), 'J')},
        {"remote shorter than the offset starts over", data.substr(0, 10)},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.name);
        const std::string remote = scratch.writeFile("up.bin", tc.remoteBefore);
        uint64_t bytes = 0;
        // The local file is complete from the start, and the engine has to read it from the offset
        // on, or from 0 when it starts over.
        Outcome o = uploadTracked(local, remote, half, "ul-resume", &bytes);
        ASSERT_TRUE(o.ok) << o.message;
        EXPECT_EQ(bytes, data.size());
        // The hash of the whole file also covers the first half, which would show data written at
        // a wrong position.
        EXPECT_EQ(sha256(readFile(remote)), sha256(data));
        uint64_t transferred = 0, total = 0;
        ASSERT_EQ(rc_get_transfer_progress("ul-resume", &transferred, &total), 1);
        EXPECT_EQ(transferred, data.size());
        EXPECT_EQ(total, data.size());
    }
}

TEST_P(FileOperations, ProgressIsPublishedWhileATransferRuns)
{
    // 48 MiB, large enough that a poll every 200 microseconds can catch the transfer under way.
    const size_t size = 48 * 1024 * 1024;
    const std::string remote = scratch.writeFile("progress.bin", randomBytes(size, 5));
    const std::string local = localDir() + "/progress.bin";
    // The engine keeps finished transfers, so an id shared between protocols would already be
    // known when the second one runs, and the check for 0 below would fail.
    const std::string id = "progress-" + peerName(peer());
    EXPECT_EQ(rc_get_transfer_progress(id.c_str(), nullptr, nullptr), 0);

    std::atomic<bool> done{false};
    Outcome result;
    // There is no ASSERT between here and the join: returning early would destroy a running thread
    // and end the process.
    std::thread worker([&] {
        result = downloadTracked(remote, local, 0, id.c_str());
        // Set last, so the polling loop ends after the transfer has returned. result is read after
        // the join.
        done = true;
    });
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    while (!done) {
        uint64_t t = 0, total = 0;
        // Returns 0 until the transfer is known, so early polls are skipped. Repeated values are
        // dropped, which leaves one entry per change.
        if (rc_get_transfer_progress(id.c_str(), &t, &total) && (seen.empty() || seen.back().first != t))
            seen.emplace_back(t, total);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    worker.join();
    ASSERT_TRUE(result.ok) << result.message;
    uint64_t t = 0, total = 0;
    // Read once more after the join, because the last poll may have come before the final update.
    ASSERT_EQ(rc_get_transfer_progress(id.c_str(), &t, &total), 1);
    EXPECT_EQ(t, size);
    EXPECT_EQ(total, size);
    size_t intermediate = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (i) {
            EXPECT_GE(seen[i].first, seen[i - 1].first) << "progress never goes back";
        }
        // Values at 0 and at the full size prove nothing about live updates, so they do not count
        // as intermediate.
        if (seen[i].first > 0 && seen[i].first < size) {
            ++intermediate;
            // The total must be known while bytes are still moving, or a percentage could not be
            // shown.
            EXPECT_EQ(seen[i].second, size);
        }
    }
    EXPECT_GT(intermediate, 0u) << "polls saw the transfer between its start and its end";
}

TEST_P(FileOperations, MissingPathsAndRefusedAccessAreReportedAsSuch)
{
    // A root-owned folder the test user cannot enter, with a root-only file.
    const std::string locked = scratch.path() + "/locked";
    // This process creates the folder with mode 0700, while the server acts as the test user and
    // is refused.
    ASSERT_EQ(::mkdir(locked.c_str(), 0700), 0);
    writeFile(locked + "/secret.txt", "root only");
    const std::string rootFile = scratch.path() + "/root-only.txt";
    writeFile(rootFile, "root only");
    ::chmod(rootFile.c_str(), 0600);

    std::vector<Entry> entries;
    // The two codes must stay apart: an absent path is NOT_FOUND, one that exists but is closed to
    // the user is PERMISSION_DENIED.
    EXPECT_EQ(list(conn(), scratch / "absent", entries).code, "NOT_FOUND");
    EXPECT_EQ(list(conn(), locked, entries).code, "PERMISSION_DENIED");
    const std::string local = localDir() + "/denied";
    // Tracked and untracked transfers are separate calls of the engine, so each has to report the
    // same codes.
    for (bool tracked : {false, true}) {
        SCOPED_TRACE(tracked ? "tracked" : "untracked");
        auto down = [&](const std::string &remote) {
            return tracked ? downloadTracked(remote, local, 0, "denied") : download(remote, local);
        };
        auto up = [&](const std::string &from, const std::string &remote) {
            return tracked ? uploadTracked(from, remote, 0, "denied") : upload(from, remote);
        };
        EXPECT_EQ(down(rootFile).code, "PERMISSION_DENIED");
        EXPECT_EQ(down(scratch / "absent.bin").code, "NOT_FOUND");
        // Gives the uploads below a readable source, so their errors can come from the remote side
        // alone.
        writeFile(local, "data");
        EXPECT_EQ(up(local, locked + "/new.txt").code, "PERMISSION_DENIED");
        EXPECT_EQ(up(local, scratch / "absent/new.txt").code, "NOT_FOUND");
        // A missing local source has the same code as a missing remote path, although the remote
        // folder here is writable.
        EXPECT_EQ(up(localDir() + "/no-such-local-file", scratch / "x").code, "NOT_FOUND");
    }
    rc_connection c = conn().c();
    // Creating a folder needs write access to the parent, which the locked folder refuses.
    EXPECT_EQ(take(rc_create_directory(&c, (locked + "/sub").c_str())).code, "PERMISSION_DENIED");
    EXPECT_EQ(take(rc_delete_file(&c, rootFile.c_str())).ok, true) << "the folder is the user's: unlink is allowed";
}

// Creates the whole set once per protocol; peerName supplies the last part of each test's name.
INSTANTIATE_TEST_SUITE_P(Protocols, FileOperations, ::testing::Values(Peer::Sftp, Peer::Ftp, Peer::Ftps),
                         [](const auto &info) { return peerName(info.param); });

// Remote commands and archives: SSH only.
class SshOperations : public Operations
{
protected:
    // Fixed to SFTP, so these tests need no parameter and use TEST_F.
    Peer peer() const override { return Peer::Sftp; }
};

// Checks that output is passed on byte for byte and that a nonzero exit status is a result, not an
// error of the call.
TEST_F(SshOperations, CommandsReturnExactOutputAndExitStatus)
{
    struct Case
    {
        const char *command;
        int exit;
        std::string out;
        std::string err;
    };
    // The second case prints the bytes 0, 1 and 255, so its expected string is built with an
    // explicit length of 3. In the last one the shell kills itself: there is no exit status, which
    // is reported as -1.
    const std::vector<Case> cases = {
        {"printf 'a\\nb'; printf 'err\\n' >&2; exit 3", 3, "a\nb", "err\n"},
        {"printf '\\000\\001\\377'", 0, std::string("\0\1\377", 3), ""},
        {"true", 0, "", ""},
        {"kill -9 $$", -1, "", ""},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.command);
        rc_connection c = conn().c();
        rc_command_result *r = nullptr;
        ASSERT_TRUE(take(rc_execute_ssh_command(&c, tc.command, &r)).ok);
        EXPECT_EQ(r->exit_code, tc.exit);
        // Built from pointer and length, because the output may contain zero bytes that would end
        // a C string early.
        EXPECT_EQ(std::string(r->stdout_data, r->stdout_len), tc.out);
        EXPECT_EQ(std::string(r->stderr_data, r->stderr_len), tc.err);
        // The result belongs to the caller, and r is overwritten in the next round, so it is freed
        // here.
        rc_command_result_free(r);
    }
}

// Three million bytes go to stderr before stdout gets its first one. A reader that waits for
// stdout alone would let the stream fill up and hang, so both have to be drained together.
TEST_F(SshOperations, LargeOutputOnBothStreamsArrivesWhole)
{
    rc_connection c = conn().c();
    rc_command_result *r = nullptr;
    const char *command = "head -c 3000000 /dev/zero | tr '\\0' a >&2; head -c 2500000 /dev/zero | tr '\\0' b; "
                          "head -c 1000000 /dev/zero | tr '\\0' c >&2";
    ASSERT_TRUE(take(rc_execute_ssh_command(&c, command, &r)).ok);
    EXPECT_EQ(r->exit_code, 0);
    EXPECT_EQ(std::string(r->stdout_data, r->stdout_len), std::string(2500000, 'b'));
    // The two parts written to stderr at different times must arrive in order and without any
    // stdout bytes between them.
    EXPECT_EQ(std::string(r->stderr_data, r->stderr_len), std::string(3000000, 'a') + std::string(1000000, 'c'));
    rc_command_result_free(r);
}

TEST_F(SshOperations, ArchivesAreExtractedWithQuotedPaths)
{
    scratch.makeDir("src");
    scratch.writeFile("src/inner file.txt", "inside");
    rc_connection c = conn().c();
    rc_command_result *r = nullptr;
    // The archive name contains an apostrophe, hence the double quotes in this command. src is
    // deleted after packing, so finding it later proves that it was extracted.
    const std::string make = "cd '" + scratch.path() + "' && tar czf \"it's here.tar.gz\" src && rm -rf src";
    ASSERT_TRUE(take(rc_execute_ssh_command(&c, make.c_str(), &r)).ok);
    ASSERT_EQ(r->exit_code, 0);
    rc_command_result_free(r);

    const std::string archive = scratch / "it's here.tar.gz";
    // The destination holds a command substitution, spaces and quotes. All of it has to arrive as
    // a literal folder name, which the engine also has to create.
    const std::string dest = scratch / "out $(touch pwned) 'x'";
    rc_extract_result *x = nullptr;
    ASSERT_TRUE(take(rc_extract_archive(&c, archive.c_str(), dest.c_str(), &x)).ok);
    EXPECT_EQ(x->success, 1) << x->message << x->output;
    rc_extract_result_free(x);
    // Reading the file at exactly this path shows that the name was not altered on the way.
    EXPECT_EQ(readFile(dest + "/src/inner file.txt"), "inside");
    struct stat st
    {};
    EXPECT_NE(::stat((scratch / "pwned").c_str(), &st), 0) << "paths are not interpreted by the shell";

    // Beside the archive when no destination is given.
    ASSERT_TRUE(take(rc_extract_archive(&c, archive.c_str(), nullptr, &x)).ok);
    // src was missing beside the archive until this call, because the first extraction went to
    // another folder.
    EXPECT_EQ(x->success, 1);
    rc_extract_result_free(x);
    EXPECT_EQ(readFile(scratch / "src/inner file.txt"), "inside");

    // A corrupt archive is a result without success, not an error.
    scratch.writeFile("broken.tar.gz", "not an archive");
    ASSERT_TRUE(take(rc_extract_archive(&c, (scratch / "broken.tar.gz").c_str(), nullptr, &x)).ok);
    // The call itself worked, as the tool ran and rejected the file. The reason is in the message,
    // and the result still has to be freed.
    EXPECT_EQ(x->success, 0);
    EXPECT_FALSE(std::string(x->message).empty());
    rc_extract_result_free(x);

    // Answered from the protocol name alone, so a program can decide before it connects.
    EXPECT_EQ(rc_is_extract_supported("sftp"), 1);
    EXPECT_EQ(rc_is_extract_supported("ftp"), 0);
    EXPECT_EQ(rc_is_extract_supported("ftps"), 0);
}

TEST_F(SshOperations, MissingExtractionToolIsNamed)
{
    // No 7z on the test machine: an archive needing it fails with that text.
    if (::access("/usr/bin/7z", X_OK) == 0) GTEST_SKIP() << "7z is installed here";
    // The content does not matter, since the tool is looked for before the archive could be read.
    scratch.writeFile("a.7z", "7z archive");
    rc_connection c = conn().c();
    rc_extract_result *x = nullptr;
    Outcome o = take(rc_extract_archive(&c, (scratch / "a.7z").c_str(), nullptr, &x));
    // Unlike a corrupt archive, a missing tool is an error of the call.
    ASSERT_FALSE(o.ok);
    EXPECT_NE(o.message.find("not found on remote server"), std::string::npos) << o.message;
    // That code stands for a protocol that cannot extract at all. Here the protocol can, and
    // installing the tool would help.
    EXPECT_NE(o.code, "NOT_SUPPORTED");
}

// The FTP control connection: kept logins, commands as lines.
class FtpOperations : public Operations, public ::testing::WithParamInterface<Peer>
{
protected:
    // Runs for plain FTP and for FTPS, which differ in how the control connection is protected.
    Peer peer() const override { return GetParam(); }
};

// Many small files in a row, three callers at a time, as a queue does: each
// session carries one file after another over its kept control connection.
TEST_P(FtpOperations, ManySmallFilesInARowReuseTheLoginAndLandIntact)
{
    constexpr int kCallers = 3;
    constexpr int kFilesPerCaller = 25;
    // The server's log covers earlier tests too, so logins are compared as a difference.
    const size_t loginsBefore = countLines(ftpServer().log(), "OK LOGIN");
    std::vector<std::string> contents(kCallers * kFilesPerCaller);
    for (size_t i = 0; i < contents.size(); ++i) {
        // Sizes are spread between 0 and 5999 bytes: file 0 is empty, file 15 has 5955 bytes and
        // file 16 wraps round to 352. An empty file has to go through like the others.
        contents[i] = randomBytes((i * 397) % 6000, uint32_t(i) + 100);
        writeFile(localDir() + "/small-" + std::to_string(i), contents[i]);
    }
    // Sized before the threads start. Each caller writes to its own elements, so no lock is needed
    // and the vector never moves.
    std::vector<Outcome> outcomes(contents.size());
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        callers.emplace_back([&, t] {
            rc_connection c = conn().c();
            for (int k = 0; k < kFilesPerCaller; ++k) {
                // Each caller has its own range: caller 0 takes 0 to 24 and caller 2 takes 50 to
                // 74, so no file is sent twice.
                const size_t i = size_t(t * kFilesPerCaller + k);
                const std::string local = localDir() + "/small-" + std::to_string(i);
                const std::string remote = scratch / ("small-" + std::to_string(i));
                // The byte count is optional, and null leaves it out.
                outcomes[i] = take(rc_upload_file(&c, local.c_str(), remote.c_str(), nullptr));
            }
        });
    }
    for (auto &caller : callers) caller.join();
    for (size_t i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(outcomes[i].ok) << outcomes[i].message;
        EXPECT_EQ(sha256(readFile(scratch / ("small-" + std::to_string(i)))), sha256(contents[i]));
    }
    // 75 uploads with at most three logins, one per caller. A login per file would give 75.
    EXPECT_LE(countLines(ftpServer().log(), "OK LOGIN") - loginsBefore, size_t(kCallers));

    // And back, one after another through the same session.
    for (size_t i = 0; i < contents.size(); i += 7) {
        SCOPED_TRACE(i);
        // The same local file is used each time, so a longer earlier download must leave nothing
        // behind a shorter one.
        const std::string back = localDir() + "/small-back";
        ASSERT_TRUE(downloadTracked(scratch / ("small-" + std::to_string(i)), back, 0, "ftp-down").ok);
        EXPECT_EQ(sha256(readFile(back)), sha256(contents[i]));
    }
}

// FTP commands end at a line break, so a path containing one would reach the server as two
// commands.
TEST_P(FtpOperations, LineBreaksInPathsAreRefusedBeforeAnythingIsSent)
{
    scratch.writeFile("victim.txt", "still here");
    const size_t deletesBefore = countLines(ftpServer().log(), "DELE");
    rc_connection c = conn().c();
    // Sent as it stands, this would end one command after "/x" and then delete victim.txt. The
    // second form has a bare line feed, which must be refused as well.
    const std::string injected = scratch.path() + "/x\r\nDELE " + scratch.path() + "/victim.txt";
    const std::string injectedLf = scratch.path() + "/x\nDELE " + scratch.path() + "/victim.txt";
    for (const std::string &path : {injected, injectedLf}) {
        EXPECT_EQ(take(rc_create_directory(&c, path.c_str())).code, "INVALID_ARGUMENT");
        EXPECT_EQ(take(rc_delete_file(&c, path.c_str())).code, "INVALID_ARGUMENT");
        // The source is valid here, so the refusal has to come from checking the new name too.
        EXPECT_EQ(take(rc_rename_item(&c, (scratch / "victim.txt").c_str(), path.c_str())).code, "INVALID_ARGUMENT");
        std::vector<Entry> entries;
        EXPECT_EQ(list(conn(), path, entries).code, "INVALID_ARGUMENT");
        // A tracked transfer has its own entry point and needs the same check.
        EXPECT_EQ(downloadTracked(path, localDir() + "/inj", 0, "ftp-down").code, "INVALID_ARGUMENT");
    }
    Conn bad = conn();
    // The user name is sent as a command line during login, so it is checked like a path.
    bad.user = testAccount().user + "\r\nDELE " + scratch.path() + "/victim.txt";
    rc_connection bc = bad.c();
    char *dir = nullptr;
    EXPECT_EQ(take(rc_get_current_directory(&bc, &dir)).code, "INVALID_ARGUMENT");
    // The file must still be there, and the log below shows that no delete command arrived, not
    // even one that failed.
    EXPECT_EQ(readFile(scratch / "victim.txt"), "still here");
    EXPECT_EQ(countLines(ftpServer().log(), "DELE"), deletesBefore);
}

TEST_P(FtpOperations, ExtractionIsNotOfferedOverFtp)
{
    rc_connection c = conn().c();
    rc_extract_result *x = nullptr;
    // a.zip was never created. The code must still be NOT_SUPPORTED and not NOT_FOUND, since the
    // protocol rules extraction out before the path matters.
    EXPECT_EQ(take(rc_extract_archive(&c, (scratch / "a.zip").c_str(), nullptr, &x)).code, "NOT_SUPPORTED");
    // No result is handed out with the error, so there is nothing to free.
    EXPECT_EQ(x, nullptr);
}

// SFTP is left out because these tests read the FTP server's log and depend on its line-based
// commands.
INSTANTIATE_TEST_SUITE_P(Modes, FtpOperations, ::testing::Values(Peer::Ftp, Peer::Ftps),
                         [](const auto &info) { return peerName(info.param); });

} // namespace
