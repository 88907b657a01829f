// Many files and whole folder trees in one engine call, once per protocol
// (SFTP against OpenSSH, FTP and FTPS against vsftpd): every file reported
// once, failures of one file reported while the others arrive intact, links
// never followed, names that cannot be sent or stored refused.
#include "protocolsuite.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

using namespace enginetest;
using namespace varnex::testpeers;

namespace {

// One report copied out of the callback; the strings are owned copies, so a test can examine them
// after the engine call has returned.
struct Result
{
    size_t index = 0;
    std::string local;
    std::string remote;
    uint64_t bytes = 0;
    std::string code; // empty: arrived whole
};

// Gathers the reports of one engine call. A test passes take as the function and the address of
// its Results as the user pointer, then examines all when the call is over.
struct Results
{
    std::vector<Result> all;
    // The default is never reached, so the callback keeps answering 0 and the call runs to its
    // end.
    size_t stopAfter = SIZE_MAX;

    // Static so that it fits a plain C function pointer; the object comes back through user. The
    // report is stored before the count is compared, so with stopAfter = 5 the fifth report is
    // kept and answered with 1, which asks the engine to stop.
    static int take(const rc_file_result *r, void *user)
    {
        auto *self = static_cast<Results *>(user);
        self->all.push_back({r->index, r->local_path, r->remote_path, r->bytes, r->error ? r->error->code : ""});
        return self->all.size() >= self->stopAfter ? 1 : 0;
    }
    // The result whose local or remote path ends with name.
    const Result *find(const std::string &name) const
    {
        // The length test must come first, as the subtraction would wrap around for a path shorter
        // than name. Callers mostly put a slash in front: "/small.txt" cannot match a file called
        // "verysmall.txt".
        auto endsWith = [&](const std::string &path) {
            return path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0;
        };
        // The first match wins. The pointer leads into all, so it must not be used after another
        // report has been added.
        for (const auto &r : all)
            if (endsWith(r.local) || endsWith(r.remote)) return &r;
        return nullptr;
    }
    size_t failures() const
    {
        size_t n = 0;
        for (const auto &r : all) n += r.code.empty() ? 0 : 1;
        return n;
    }
};

bool exists(const std::string &path)
{
    struct stat st
    {};
    // lstat looks at the link itself, so a symbolic link counts as present even if its target is
    // missing. The checks that no link was created depend on this.
    return ::lstat(path.c_str(), &st) == 0;
}

// Leaves out "." and "..". A folder that cannot be opened gives 0, the same as an empty one.
size_t entriesIn(const std::string &dir)
{
    size_t n = 0;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d)) n += std::string(e->d_name) == "." || std::string(e->d_name) == ".." ? 0 : 1;
        ::closedir(d);
    }
    return n;
}

bool isFolder(const std::string &path)
{
    struct stat st
    {};
    // With lstat a link to a folder is not a folder, so a tree rebuilt out of links would not
    // pass.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The tree both directions use: files of several sizes (0 bytes, one past
// the pipelined window's limit), empty and nested folders, a link out of the
// tree and a name with a line feed.
struct TreeShape
{
    std::map<std::string, std::string> files;
    // Parents stand before their children because the tests create one level per mkdir, in this
    // order.
    std::vector<std::string> folders = {"empty", "nested", "nested/deeper", "nested/deeper/empty too"};
    // Kept out of files because its outcome depends on the protocol, while everything in files
    // must arrive over each of them.
    const std::string lineFeedName = "new\nline.txt";

    TreeShape()
    {
        files["zero.txt"] = "";
        files["small.txt"] = randomBytes(4096, 1);
        files["nested/middle.bin"] = randomBytes(300 * 1024, 2);
        files["nested/deeper/deepest.txt"] = randomBytes(17, 3);
        files["nested/deeper/large.bin"] = randomBytes(3 * 1024 * 1024 + 5, 4);
        files["with space.txt"] = randomBytes(1000, 5);
    }
};

class ManyFiles : public ProtocolSuite, public ::testing::WithParamInterface<Peer>
{
protected:
    Peer peer() const override { return GetParam(); }

    // Removes what an earlier run left and returns the path without creating it; a caller that
    // needs the folder makes it. The protocol in the name keeps the three variants apart. The path
    // goes to the shell in single quotes, so name must not contain one.
    std::string freshLocal(const std::string &name)
    {
        const std::string dir = localDir() + "/" + name + "-" + peerName(peer());
        std::system(("rm -rf '" + dir + "'").c_str());
        return dir;
    }

    // The server's side of each transfer. The servers run on this machine, so the tests read and
    // write these paths directly to check the engine independently of the protocol.
    ScratchDir scratch;
};

TEST_P(ManyFiles, AMissingFileIsReportedAndTheOthersArriveWhole)
{
    const std::string src = freshLocal("list-src");
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    std::vector<std::string> names, contents;
    // Names 0, 7, 14, 21, 28 and 35 contain a space. Sizes stay below 9000: file 10 has 9110 %
    // 9000 = 110 bytes, while files 0 and 3 are empty.
    for (int i = 0; i < 40; ++i) {
        names.push_back("f" + std::to_string(i) + (i % 7 == 0 ? " spaced" : ""));
        contents.push_back(randomBytes(i == 3 ? 0 : size_t(i * 911) % 9000, uint32_t(i) + 10));
        // File 20 is listed in the call but never written, which makes it the one failure.
        if (i != 20) writeFile(src + "/" + names.back(), contents.back());
    }
    std::vector<std::string> locals, remotes;
    for (const auto &n : names) {
        locals.push_back(src + "/" + n);
        remotes.push_back(scratch / n);
    }
    // The items hold bare pointers into locals and remotes, so both vectors must be complete
    // before this point and stay unchanged until the call returns.
    std::vector<rc_transfer_item> items;
    for (size_t i = 0; i < names.size(); ++i) items.push_back({locals[i].c_str(), remotes[i].c_str()});
    // Only asked for over FTP and FTPS: ftpServer() has no entry for the SFTP peer and its at()
    // would throw.
    const size_t loginsBefore = overSsh() ? 0 : countLines(ftpServer().log(), "OK LOGIN");

    rc_connection c = conn().c();
    Results up;
    // The call as a whole succeeds although file 20 fails; the failure of a single file is told
    // only through its report.
    Outcome o = take(rc_upload_files(&c, items.data(), items.size(), "many-up", &Results::take, &up));
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(up.all.size(), names.size()) << "each file reported once";
    // Counted by index, since the reports may come in any order. A file reported twice would show
    // as 2 here, even if another one were left out and the total still matched.
    std::vector<int> seen(names.size(), 0);
    for (const auto &r : up.all) {
        // Must stop the test before the index is used on seen, locals and remotes.
        ASSERT_LT(r.index, names.size());
        ++seen[r.index];
        EXPECT_EQ(r.local, locals[r.index]);
        EXPECT_EQ(r.remote, remotes[r.index]);
        if (r.index == 20) {
            EXPECT_EQ(r.code, RC_ERR_NOT_FOUND);
        } else {
            EXPECT_EQ(r.code, "") << names[r.index];
            EXPECT_EQ(r.bytes, contents[r.index].size());
        }
    }
    EXPECT_EQ(seen, std::vector<int>(names.size(), 1));
    uint64_t done = 0, total = 0, expected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 20) {
            EXPECT_FALSE(exists(remotes[i]));
            continue;
        }
        // File 20 is skipped above, so the progress total below must not include it either.
        expected += contents[i].size();
        EXPECT_EQ(sha256(readFile(remotes[i])), sha256(contents[i])) << names[i];
    }
    ASSERT_EQ(rc_get_transfer_progress("many-up", &done, &total), 1);
    EXPECT_EQ(done, expected);
    EXPECT_EQ(total, expected);

    // Back into a fresh folder, the missing one now missing on the server.
    const std::string back = freshLocal("list-back");
    ASSERT_EQ(::mkdir(back.c_str(), 0755), 0);
    std::vector<std::string> backs;
    for (const auto &n : names) backs.push_back(back + "/" + n);
    // The same remote paths now pair with new local ones. The local path stays first in each item,
    // although it is now the destination.
    items.clear();
    for (size_t i = 0; i < names.size(); ++i) items.push_back({backs[i].c_str(), remotes[i].c_str()});
    Results down;
    o = take(rc_download_files(&c, items.data(), items.size(), "many-down", &Results::take, &down));
    ASSERT_TRUE(o.ok) << o.message;
    ASSERT_EQ(down.all.size(), names.size());
    for (const auto &r : down.all) EXPECT_EQ(r.code, r.index == 20 ? RC_ERR_NOT_FOUND : "") << names[r.index];
    for (size_t i = 0; i < names.size(); ++i) {
        if (i == 20) continue;
        EXPECT_EQ(sha256(readFile(backs[i])), sha256(contents[i])) << names[i];
    }
    EXPECT_FALSE(exists(backs[20]));
    // 39 entries for 40 names: a leftover under any other name would raise the count even though
    // each expected file is correct.
    EXPECT_EQ(entriesIn(back), names.size() - 1) << "no temporary file stays behind";
    ASSERT_EQ(rc_get_transfer_progress("many-down", &done, &total), 1);
    EXPECT_EQ(done, expected);
    EXPECT_EQ(total, expected);

    if (!overSsh()) {
        // Covers upload and download together. Zero is allowed as well, because an earlier test of
        // the suite may have left a session in the pool.
        EXPECT_LE(countLines(ftpServer().log(), "OK LOGIN") - loginsBefore, 1u) << "one login for every file";
    }

    // Without a function nothing is reported, and the files still move.
    std::system(("rm -f '" + back + "'/*").c_str());
    // File 20 is still in the list and still fails, yet the call must succeed with nobody to
    // report to. The folder was emptied first, so file 5 can only come from this call.
    ASSERT_TRUE(take(rc_download_files(&c, items.data(), items.size(), nullptr, nullptr, nullptr)).ok);
    EXPECT_EQ(sha256(readFile(backs[5])), sha256(contents[5]));
}

TEST_P(ManyFiles, ATreeGoesUpWithEmptyFoldersAndWithoutItsLinks)
{
    TreeShape shape;
    const std::string src = freshLocal("tree-src");
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    for (const auto &f : shape.folders) ASSERT_EQ(::mkdir((src + "/" + f).c_str(), 0755), 0);
    for (const auto &[name, content] : shape.files) writeFile(src + "/" + name, content);
    writeFile(src + "/" + shape.lineFeedName, "line feed");
    ASSERT_EQ(::symlink("/etc", (src + "/nested/link-out").c_str()), 0);

    // Not created beforehand, so the upload has to make the top folder too.
    const std::string dest = scratch / "up";
    rc_connection c = conn().c();
    Results results;
    Outcome o = take(rc_upload_tree(&c, src.c_str(), dest.c_str(), "tree-up", &Results::take, &results));
    ASSERT_TRUE(o.ok) << o.message;

    EXPECT_TRUE(isFolder(dest));
    for (const auto &f : shape.folders) EXPECT_TRUE(isFolder(dest + "/" + f)) << f;
    for (const auto &[name, content] : shape.files) {
        EXPECT_EQ(sha256(readFile(dest + "/" + name)), sha256(content)) << name;
        const Result *r = results.find("/" + name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->code, "");
        EXPECT_EQ(r->local, src + "/" + name);
        EXPECT_EQ(r->remote, dest + "/" + name);
    }
    const Result *link = results.find("/nested/link-out");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->code, RC_ERR_NOT_SUPPORTED);
    EXPECT_FALSE(exists(dest + "/nested/link-out")) << "a link is never followed";

    const Result *lineFeed = results.find(shape.lineFeedName);
    ASSERT_NE(lineFeed, nullptr);
    // SFTP sends a path with its length, so a line feed is an ordinary byte. An FTP command ends
    // at the line end, so the name would break the command in two.
    if (overSsh()) {
        EXPECT_EQ(lineFeed->code, "");
        EXPECT_EQ(readFile(dest + "/" + shape.lineFeedName), "line feed");
    } else {
        EXPECT_EQ(lineFeed->code, RC_ERR_INVALID_ARGUMENT) << "FTP cannot send a line feed";
        EXPECT_FALSE(exists(dest + "/" + shape.lineFeedName));
    }
    // Six files plus the link and the line feed name make 8; folders are not reported.
    EXPECT_EQ(results.all.size(), shape.files.size() + 2);
    EXPECT_EQ(results.failures(), overSsh() ? 1u : 2u);

    // Again onto the existing tree: existing folders are fine, files replaced.
    Results again;
    ASSERT_TRUE(take(rc_upload_tree(&c, src.c_str(), dest.c_str(), nullptr, &Results::take, &again)).ok);
    EXPECT_EQ(again.all.size(), results.all.size());
    // An existing folder counted as a failure would raise this number on the second run.
    EXPECT_EQ(again.failures(), results.failures());
}

TEST_P(ManyFiles, ATreeComesDownIntoAFreshFolderWithoutLeavingIt)
{
    TreeShape shape;
    const std::string remote = scratch / "tree";
    scratch.makeDir("tree");
    for (const auto &f : shape.folders) scratch.makeDir("tree/" + f);
    for (const auto &[name, content] : shape.files) scratch.writeFile("tree/" + name, content);
    scratch.writeFile("tree/" + shape.lineFeedName, "line feed");
    // A legal name on the server's file system, so the refusal has to come from the engine's check
    // of local names.
    scratch.writeFile("tree/back\\slash", "refused locally");
    ASSERT_EQ(::symlink("/etc", (remote + "/nested/link-out").c_str()), 0);

    // The path does not exist yet; the download has to create it.
    const std::string dest = freshLocal("tree-down");
    rc_connection c = conn().c();
    Results results;
    Outcome o = take(rc_download_tree(&c, remote.c_str(), dest.c_str(), "tree-down", &Results::take, &results));
    ASSERT_TRUE(o.ok) << o.message;

    EXPECT_TRUE(isFolder(dest));
    for (const auto &f : shape.folders) EXPECT_TRUE(isFolder(dest + "/" + f)) << f;
    uint64_t expected = 0;
    for (const auto &[name, content] : shape.files) {
        EXPECT_EQ(sha256(readFile(dest + "/" + name)), sha256(content)) << name;
        const Result *r = results.find("/" + name);
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->code, "");
        EXPECT_EQ(r->remote, remote + "/" + name);
        EXPECT_EQ(r->local, dest + "/" + name);
        expected += content.size();
    }
    const Result *link = results.find("/nested/link-out");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->code, RC_ERR_NOT_SUPPORTED);
    EXPECT_FALSE(exists(dest + "/nested/link-out"));
    const Result *slash = results.find("back\\slash");
    ASSERT_NE(slash, nullptr);
    EXPECT_EQ(slash->code, RC_ERR_INVALID_ARGUMENT) << "a backslash cannot be in a local name here";
    EXPECT_FALSE(exists(dest + "/back\\slash"));

    if (overSsh()) {
        EXPECT_EQ(readFile(dest + "/" + shape.lineFeedName), "line feed");
        // The link and the backslash name.
        EXPECT_EQ(results.failures(), 2u);
    } else {
        // A listing is lines: whatever the server shows for that name, it
        // is not stored, and it is reported.
        EXPECT_FALSE(exists(dest + "/" + shape.lineFeedName));
        // A lower bound, because the name with a line feed may appear in the listing as more than
        // one entry.
        EXPECT_GE(results.failures(), 3u);
    }
    // Only what arrived counts: the call's figures end equal.
    uint64_t done = 0, total = 0;
    ASSERT_EQ(rc_get_transfer_progress("tree-down", &done, &total), 1);
    EXPECT_EQ(done, total);
    // Over SFTP the line feed file arrives too and adds its 9 bytes, which expected leaves out.
    EXPECT_GE(done, expected);

    // Nothing was written outside the destination.
    EXPECT_FALSE(exists(localDir() + "/back\\slash"));

    // A missing tree fails the call.
    Results none;
    // Uses a destination of its own, so the tree already downloaded plays no part. The failure
    // belongs to the call, and no file is reported.
    o = take(rc_download_tree(&c, (scratch / "missing").c_str(), (dest + "-2").c_str(), nullptr, &Results::take, &none));
    EXPECT_EQ(o.code, RC_ERR_NOT_FOUND);
    EXPECT_TRUE(none.all.empty());
}

TEST_P(ManyFiles, StoppingFromTheCallbackEndsTheCall)
{
    const std::string src = freshLocal("stop-src");
    ASSERT_EQ(::mkdir(src.c_str(), 0755), 0);
    constexpr size_t kFiles = 300;
    std::vector<std::string> locals, remotes;
    for (size_t i = 0; i < kFiles; ++i) {
        locals.push_back(src + "/s" + std::to_string(i));
        remotes.push_back(scratch / ("s" + std::to_string(i)));
        // Every third file is empty, so the stop is tried on a mix of 100 empty files and 200 of
        // 2000 bytes.
        writeFile(locals.back(), randomBytes(i % 3 == 0 ? 0 : 2000, uint32_t(i)));
    }
    std::vector<rc_transfer_item> items;
    for (size_t i = 0; i < kFiles; ++i) items.push_back({locals[i].c_str(), remotes[i].c_str()});

    rc_connection c = conn().c();
    Results results;
    results.stopAfter = 5;
    Outcome o = take(rc_upload_files(&c, items.data(), items.size(), nullptr, &Results::take, &results));
    // A stop asked for by the callback is not an error.
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_EQ(results.all.size(), 5u) << "nothing is reported after the stop";
    size_t arrived = 0;
    for (const auto &r : remotes) arrived += exists(r) ? 1 : 0;
    // Not compared with 5: files already under way at the stop may still have landed without a
    // report.
    EXPECT_LT(arrived, kFiles) << "files not begun are not sent";

    // Stopped in a tree download too, and the session serves the next call.
    Results tree;
    tree.stopAfter = 1;
    const std::string dest = freshLocal("stop-down");
    // The source is the scratch folder itself, which holds just what the stopped upload left
    // there.
    ASSERT_TRUE(take(rc_download_tree(&c, scratch.path().c_str(), dest.c_str(), nullptr, &Results::take, &tree)).ok);
    EXPECT_EQ(tree.all.size(), 1u);
    std::vector<Entry> entries;
    ASSERT_TRUE(list(conn(), scratch.path(), entries).ok);
    // arrived counts final names only, while the listing shows every entry, so a partial file left
    // on the server by the stopped upload would make the two differ.
    EXPECT_EQ(entries.size(), arrived);
}

// The function turns each parameter into a readable test name ending, such as Sftp, instead of a
// number.
INSTANTIATE_TEST_SUITE_P(Protocols, ManyFiles, ::testing::Values(Peer::Sftp, Peer::Ftp, Peer::Ftps),
                         [](const auto &info) { return peerName(info.param); });

} // namespace
