/*
 * Moves many files, makes many folders and lists whole trees on one session that the caller has
 * already borrowed. Trouble with a single item is recorded and the work goes on: through
 * run.finish for files, the failed callback for folders, and the unreadable field for folders in a
 * tree. Errors that concern the connection are thrown, which ends the call. The requests
 * themselves come from the helpers in ftpops.
 */
#include "ftpbatch.h"

#include "ftpops.h"
#include "localfile.h"
#include "pathcheck.h"
#include "progressregistry.h"

#include <algorithm>
#include <deque>

namespace relaycore {

using namespace ftp;

namespace {
// CWD succeeds only into folders, and needs no data connection.
bool isFolder(FtpSession &s, const std::string &path)
{
    CURLcode rc = s.perform(s.url(path, true), [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
    if (rc == CURLE_OK) return true;
    EngineError e = s.failure(rc, "Cannot look into " + path);
    // A refusal means "no folder"; a broken session must not be read that way, so it is thrown.
    if (!e.sessionUsable()) throw e;
    return false;
}

// Moves job i from its first byte and returns the bytes at the destination. Errors are thrown;
// ftpMoveFiles decides whether they end just this job or the whole call.
uint64_t moveOne(FtpSession &s, Direction direction, ManyFiles &run, size_t i)
{
    const FileJob &j = run.job(i);
    checkPath(j.remotePath);
    const std::string remote = s.absolute(j.remotePath);
    if (direction == Direction::Upload) {
        LocalFile file = LocalFile::openForUpload(j.localPath);
        run.sized(i, file.size());
        ProgressReporter part = run.part(i);
        return uploadOn(s, file, j.localPath, remote, 0, part);
    }
    // The download is written to partial.path() and takes the place of the local file only at
    // commit(). An error before that skips the commit. j.localPath is still what error messages
    // name.
    ReplacementFile partial(j.localPath);
    LocalFile file = LocalFile::openForDownload(partial.path());
    ProgressReporter part = run.part(i);
    // With offset 0 and askSize false no size is requested, so the total shown in progress grows
    // with the bytes received.
    const uint64_t bytes = downloadOn(s, remote, file.fd(), j.localPath, 0, part, false);
    // The order matters: the file is closed before commit() puts it in place.
    file.close(j.localPath);
    partial.commit();
    return bytes;
}
} // namespace

void ftpMoveFiles(FtpSession &s, Direction direction, ManyFiles &run)
{
    for (size_t i = 0; i < run.count() && !run.stopped(); ++i) {
        // Jobs ended by an earlier pass or another session are left alone.
        if (run.ended(i)) continue;
        try {
            const uint64_t bytes = moveOne(s, direction, run, i);
            run.finish(i, bytes, nullptr);
        } catch (const EngineError &e) {
            // Rethrown without run.finish, so this job does not count as ended here and can be
            // taken up again.
            if (!concernsOneFile(e)) throw;
            run.finish(i, 0, &e);
        }
    }
}

void ftpMakeFolders(FtpSession &s, const std::vector<std::string> &paths, const FolderFailure &failed)
{
    // The session keeps the last 200 reply lines: a few dozen commands a go.
    constexpr size_t kPerRequest = 50;
    std::vector<std::string> sendable;
    for (const auto &p : paths) {
        try {
            checkPath(p);
            sendable.push_back(s.absolute(p));
        } catch (const EngineError &e) {
            failed(p, e);
        }
    }
    // 120 folders make three requests: 0 to 49, 50 to 99 and 100 to 119. The given order is kept
    // across them, so parents are made before their children.
    for (size_t from = 0; from < sendable.size(); from += kPerRequest) {
        const size_t to = std::min(sendable.size(), from + kPerRequest);
        std::vector<std::string> commands;
        for (size_t i = from; i < to; ++i) commands.push_back("MKD " + sendable[i]);
        CommandReplies r = runCommands(s, commands);
        if (r.rc != CURLE_OK) throw s.failure(r.rc, "Cannot create the folder " + sendable[from]);
        for (size_t i = from; i < to; ++i) {
            // Replies are counted from the start of the batch: folder 57 in the batch from 50 has
            // codes[7]. A code of 0, set when replies could not be matched, falls through to the
            // folder check.
            const int reply = r.codes[i - from];
            if (reply >= 200 && reply < 400) continue;
            // Refused: fine when the folder is already there.
            if (isFolder(s, sendable[i])) continue;
            std::string context = "Cannot create the folder " + sendable[i];
            if (lookUp(s, sendable[i]) == Kind::File)
                failed(sendable[i], EngineError(code::AlreadyExists, context + ": a file has that name", {}, true));
            else
                failed(sendable[i], EngineError(code::PermissionDenied, context + " (the server refused)", {}, true));
        }
    }
}

std::vector<TreeEntry> ftpWalkTree(FtpSession &s, const std::string &root)
{
    if (!isFolder(s, root)) {
        if (lookUp(s, root) == Kind::File)
            throw EngineError(code::InvalidArgument, "Cannot download " + root + " as a folder: it is a file", {}, true);
        throw EngineError(code::NotFound, "Cannot download the folder " + root + ": it does not exist", {}, true);
    }
    struct Pending
    {
        std::string dir;
        std::string relative;
        size_t entry; // its place in out, SIZE_MAX for the root
    };
    std::vector<TreeEntry> out;
    // A queue, so the tree is walked level by level, and a folder's entry is in out before its
    // content is read.
    std::deque<Pending> folders{{root, "", SIZE_MAX}};
    while (!folders.empty()) {
        // auto copies the element, so the three names stay valid after pop_front.
        auto [dir, relative, entry] = folders.front();
        folders.pop_front();
        Listing listing = fetchListing(s, dir);
        if (listing.rc != CURLE_OK) {
            EngineError e = refined(s, listing.rc, "Cannot list " + dir, dir);
            // An unreadable folder below the root is reported; the rest goes on.
            if (entry == SIZE_MAX || !e.sessionUsable()) throw e;
            out[entry].unreadable = e;
            continue;
        }
        std::sort(listing.entries.begin(), listing.entries.end(),
                  [](auto &a, auto &b) { return a.name < b.name; });
        for (auto &e : listing.entries) {
            TreeEntry t;
            t.name = e.name;
            // Relative to the root, without the root's own name: b.txt in folder a gives
            // "a/b.txt".
            t.relative = relative.empty() ? e.name : relative + "/" + e.name;
            t.remotePath = joinRemotePath(dir, e.name);
            t.size = e.size;
            // The link test comes first: a link to a folder stays a Link and is not entered, so
            // links that point back up cannot make the walk endless.
            t.kind = e.isSymlink     ? TreeEntry::Kind::Link
                     : e.isDirectory ? TreeEntry::Kind::Folder
                                     : TreeEntry::Kind::File;
            // A folder whose name fails isSafeLocalName is listed but not entered. out.size() is
            // read before the push below, so it is the index this entry is about to get.
            if (t.kind == TreeEntry::Kind::Folder && isSafeLocalName(t.name))
                folders.push_back({t.remotePath, t.relative, out.size()});
            out.push_back(std::move(t));
        }
    }
    return out;
}

} // namespace relaycore
