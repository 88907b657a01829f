// File operations over FTP and explicit FTPS (libcurl). FTP servers answer
// most failures with one code (550), so a failed request is followed by a
// look at the parent folder's listing to tell "missing" from "refused" from
// "already there".
#include "backend.h"

#include "engineerror.h"
#include "ftpbatch.h"
#include "ftpops.h"
#include "localfile.h"
#include "manyfiles.h"
#include "pathcheck.h"
#include "progressregistry.h"

namespace relaycore {

namespace {

using namespace ftp;

// The path follows the verb without quote marks or escapes, since FTP takes the rest of the line
// as the argument: "MKD /a b" names one folder, "/a b".
std::string quoted(const char *verb, const std::string &path) { return std::string(verb) + " " + path; }

// Sends one command on target (MKD, DELE, RMD). When the server refuses it,
// `explain` is told what the parent's listing shows at target and returns
// the precise error, or nullopt for the server's own words.
template <class Explain>
void runOnPath(FtpSession &s, const char *verb, const std::string &target, const std::string &context, Explain explain)
{
    CommandReplies r = runCommands(s, {quoted(verb, target)});
    if (r.ok()) return;
    // A curl error means the request itself failed, not that the server said no to the command, so
    // asking for the parent's listing would explain nothing.
    if (r.rc != CURLE_OK) throw s.failure(r.rc, context);
    // The parent is listed only after a refusal; a command that succeeds costs no extra request.
    if (std::optional<EngineError> precise = explain(lookUp(s, target))) throw *precise;
    throw refusal(s, r, context);
}

// Holds no data of its own. File operations borrow a session through withFtp and do their work in
// the lambda. Where checkPath is called here, it runs before a session is borrowed; relative paths
// are made absolute inside the lambda, because that takes the session.
class FtpBackend final : public Backend
{
public:
    void testConnection(const ConnectionParams &params) override
    {
        // Opened directly instead of borrowed, so that the connection is really tried even when
        // the pool already holds a session for these parameters. The new session then goes to the
        // pool for later calls.
        auto session = FtpSession::open(params);
        ftpPool().give(params.poolKey(), std::move(session), TrustStore::instance().generation());
    }

    std::vector<FileEntry> listDirectory(const ConnectionParams &params, const std::string &path) override
    {
        checkPath(path);
        return withFtp(
            params,
            [&](FtpSession &s) {
                std::string dir = s.absolute(path);
                Listing listing = fetchListing(s, dir);
                if (listing.rc != CURLE_OK) throw refined(s, listing.rc, "Cannot list " + dir, dir);
                std::vector<FileEntry> out;
                out.reserve(listing.entries.size());
                for (auto &entry : listing.entries) {
                    FileEntry e;
                    e.name = entry.name;
                    // Built on the absolute folder, so a caller who passed a relative path still
                    // gets absolute entry paths.
                    e.path = joinRemotePath(dir, entry.name);
                    e.isDirectory = entry.isDirectory;
                    e.size = entry.size;
                    e.modified = entry.modified;
                    e.permissions = entry.permissions;
                    // Each link costs one more request. A link that leads to no folder keeps what
                    // the listing said about it.
                    if (entry.isSymlink) {
                        // A link's listing shows the link; look where it points.
                        if (lookUpLinkTarget(s, e.path)) e.isDirectory = true;
                    }
                    out.push_back(std::move(e));
                }
                return out;
            },
            Repeat::Harmless);
    }

    std::string currentDirectory(const ConnectionParams &params) override
    {
        return withFtp(
            params, [&](FtpSession &s) { return s.loginDirectory(); }, Repeat::Harmless);
    }

    void createDirectory(const ConnectionParams &params, const std::string &path) override
    {
        checkPath(path);
        withFtp(
            params,
            [&](FtpSession &s) {
                std::string target = s.absolute(path);
                const std::string context = "Cannot create the folder " + target;
                runOnPath(s, "MKD", target, context, [&](Kind kind) -> std::optional<EngineError> {
                    if (kind == Kind::File || kind == Kind::Directory)
                        return EngineError(code::AlreadyExists, context + ": it already exists", {}, true);
                    // Missing at target can also mean that the parent could not be listed. For
                    // /a/b/c without /a/b, the first look lists /a/b and gets 550; this second
                    // look lists /a, finds no b, and so names the real cause.
                    if (lookUp(s, remoteParent(target)) == Kind::Missing)
                        return EngineError(code::NotFound, context + ": the parent folder does not exist", {}, true);
                    return std::nullopt;
                });
            },
            Repeat::Harmless);
    }

    void deleteFile(const ConnectionParams &params, const std::string &path) override
    {
        checkPath(path);
        // Runs with the default Repeat::Never: if the reply to a successful DELE were lost, a
        // second try would find the file gone and report a failure.
        withFtp(params, [&](FtpSession &s) {
            std::string target = s.absolute(path);
            const std::string context = "Cannot delete " + target;
            runOnPath(s, "DELE", target, context, [&](Kind kind) -> std::optional<EngineError> {
                if (kind == Kind::Missing) return EngineError(code::NotFound, context + ": no such file", {}, true);
                if (kind == Kind::Directory)
                    return EngineError(code::InvalidArgument, context + ": it is a folder", {}, true);
                return std::nullopt;
            });
        });
    }

    void deleteDirectory(const ConnectionParams &params, const std::string &path) override
    {
        checkPath(path);
        withFtp(params, [&](FtpSession &s) {
            std::string target = s.absolute(path);
            const std::string context = "Cannot delete the folder " + target;
            runOnPath(s, "RMD", target, context, [&](Kind kind) -> std::optional<EngineError> {
                if (kind == Kind::Missing) return EngineError(code::NotFound, context + ": no such folder", {}, true);
                if (kind == Kind::File) return EngineError(code::InvalidArgument, context + ": it is a file", {}, true);
                if (kind == Kind::Directory) {
                    // The folder's content is read only to explain the refusal. If that listing
                    // fails or is empty, the server's own words are reported.
                    Listing inside = fetchListing(s, target);
                    if (inside.rc == CURLE_OK && !inside.entries.empty())
                        return EngineError(code::NotEmpty, context + ": it is not empty", {}, true);
                }
                return std::nullopt;
            });
        });
    }

    void rename(const ConnectionParams &params, const std::string &from, const std::string &to) override
    {
        checkPath(from);
        checkPath(to);
        withFtp(params, [&](FtpSession &s) {
            std::string source = s.absolute(from);
            std::string target = s.absolute(to);
            const std::string context = "Cannot rename " + source + " to " + target;
            // FTP's RNTO replaces an existing target on most servers; refuse
            // like SFTP does instead of destroying a file silently.
            if (lookUp(s, target) != Kind::Missing)
                throw EngineError(code::AlreadyExists, context + ": " + target + " already exists", {}, true);
            // Both commands go in one request because RNTO must directly follow RNFR on the same
            // connection. A successful RNFR answers 350, which ok() accepts as it takes 200 to
            // 399.
            CommandReplies r = runCommands(s, {quoted("RNFR", source), quoted("RNTO", target)});
            if (r.ok()) return;
            if (r.rc != CURLE_OK) throw s.failure(r.rc, context);
            // The source is looked up only after a refusal, to tell a missing source from a server
            // that will not rename it.
            if (lookUp(s, source) == Kind::Missing)
                throw EngineError(code::NotFound, context + ": " + source + " does not exist", {}, true);
            throw refusal(s, r, context);
        });
    }

    uint64_t upload(const ConnectionParams &params, const std::string &localPath, const std::string &remotePath,
                    uint64_t offset, ProgressReporter &progress) override
    {
        checkPath(remotePath);
        // Opened before a session is borrowed, so a local file that cannot be opened fails without
        // any FTP traffic.
        LocalFile file = LocalFile::openForUpload(localPath);
        return withFtp(params, [&](FtpSession &s) {
            return uploadOn(s, file, localPath, s.absolute(remotePath), offset, progress);
        });
    }

    uint64_t download(const ConnectionParams &params, const std::string &remotePath, const std::string &localPath,
                      uint64_t offset, ProgressReporter &progress) override
    {
        checkPath(remotePath);
        LocalFile file = LocalFile::openForDownload(localPath);
        uint64_t bytes = withFtp(params, [&](FtpSession &s) {
            // The size is asked for first (true), and passing the parameters lets downloadOn split
            // a large file over extra sessions.
            return downloadOn(s, s.absolute(remotePath), file.fd(), localPath, offset, progress, true, &params);
        });
        // Closed before the count is returned, so a caller that has the count finds the file
        // already closed.
        file.close(localPath);
        return bytes;
    }

    void transferFiles(const ConnectionParams &params, Direction direction, ManyFiles &run) override
    {
        // Each run of the inner lambda borrows its own session, and all of them work on the same
        // run. ftpMoveFiles skips jobs that have ended, so a further pass takes up only what is
        // left.
        acrossSessions(run, [&] { withFtp(params, [&](FtpSession &s) { ftpMoveFiles(s, direction, run); }); });
    }

    void makeFolders(const ConnectionParams &params, const std::vector<std::string> &paths,
                     const FolderFailure &failed) override
    {
        // A folder that cannot be made goes to the failed callback and the rest continue; an
        // exception here means the request itself failed.
        withFtp(params, [&](FtpSession &s) { ftpMakeFolders(s, paths, failed); });
    }

    std::vector<TreeEntry> walkTree(const ConnectionParams &params, const std::string &root) override
    {
        checkPath(root);
        // Only reads, and builds its result afresh on each try, so repeating it cannot leave
        // entries twice.
        return withFtp(
            params, [&](FtpSession &s) { return ftpWalkTree(s, s.absolute(root)); }, Repeat::Harmless);
    }

    std::optional<uint64_t> remoteFileSize(const ConnectionParams &params, const std::string &path) override
    {
        checkPath(path);
        // An empty result means that no file was found at path, which is also the answer for a
        // folder whose size the server does not give.
        return withFtp(
            params, [&](FtpSession &s) { return sizeOf(s, s.absolute(path)); }, Repeat::Harmless);
    }

    // Empties the pool shared by everything that goes through withFtp, not just sessions this
    // object used.
    void closeAll() override { ftpPool().clear(); }

private:
    static bool lookUpLinkTarget(FtpSession &s, const std::string &path)
    {
        // CWD succeeds only into folders; a refusal means "not a folder", but
        // a stall or a broken connection fails the listing.
        CURLcode rc = s.perform(s.url(path, true), [](CURL *c) { curl_easy_setopt(c, CURLOPT_NOBODY, 1L); });
        // A refusal leaves the session usable and simply yields false. Any failure that spoils the
        // session is thrown, so that a lost connection is not mistaken for a link to a file.
        if (rc != CURLE_OK) {
            EngineError e = s.failure(rc, "Cannot look into " + path);
            if (!e.sessionUsable()) throw e;
        }
        return rc == CURLE_OK;
    }
};

} // namespace

Backend &ftpBackend()
{
    // Made on the first call and shared by all callers, which is possible because the class has no
    // fields.
    static FtpBackend backend;
    return backend;
}

} // namespace relaycore
