// File operations over SFTP. Failures the server reports as a generic
// "failure" are looked into once more so the caller gets a precise code
// (already exists, not empty).
#include "backend.h"

#include "engineerror.h"
#include "enginelog.h"
#include "localfile.h"
#include "manyfiles.h"
#include "pathcheck.h"
#include "progressregistry.h"
#include "sftpbatch.h"
#include "sftpclient.h"
#include "sshpool.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <iterator>
#include <utility>

namespace relaycore {

// One pool serves the whole process; it is built on first use, which also registers it with the
// reaper.
SessionPool<SshConnection> &sshPool()
{
    static SessionPool<SshConnection> pool;
    return pool;
}

namespace {

// Gives a path starting with "/" back without a round trip. The server resolves the others, with
// an empty path standing for its current folder.
std::string absolute(SftpClient &sftp, const std::string &path)
{
    if (!path.empty() && path[0] == '/') return path;
    return sftp.realpath(path.empty() ? "." : path);
}

// Turns one listed name into a FileEntry. The name is moved out of entry, so the caller must not
// read it afterwards; a link costs one more request for its target.
FileEntry entryOf(SftpClient &sftp, const std::string &dir, sftp::NameEntry &entry)
{
    FileEntry e;
    e.name = std::move(entry.name);
    e.path = joinRemotePath(dir, e.name);
    sftp::Attributes attrs = entry.attrs;
    // Remembered now, because attrs may be replaced by the target's below.
    const bool link = attrs.isSymlink();
    if (link) {
        // Show a link as what it points to, so linked folders open.
        try {
            // When the target cannot be found, attrs stays that of the link itself and the entry
            // is still listed.
            if (auto target = sftp.stat(e.path)) attrs = *target;
        } catch (const EngineError &err) {
            // One unreadable target must not end the listing, but an error that leaves the session
            // unusable must.
            if (!err.sessionUsable()) throw;
        }
    }
    e.isDirectory = attrs.isDirectory();
    e.size = attrs.size.value_or(0);
    if (attrs.mtime) e.modified = int64_t(*attrs.mtime);
    // For a link to a folder with mode 040755 the step below stores 0120755, while isDirectory
    // stays true.
    e.permissions = attrs.permissions;
    // ... but keep its type a link's, as FTP listings do, so that tree walks
    // (recursive delete) never enter it.
    if (link && e.permissions) e.permissions = (*e.permissions & 07777) | 0120000;
    return e;
}

// The first answer goes out at once; later ones are gathered for a tenth of a
// second, so a folder of 100,000 entries means tens of hand-overs, not 1,000.
void listInto(SftpClient &sftp, const std::string &path, const ListingSink &sink, bool &handedOver)
{
    using Clock = std::chrono::steady_clock;
    constexpr auto gather = std::chrono::milliseconds(100);
    const std::string dir = absolute(sftp, path);
    std::vector<FileEntry> batch;
    // Its starting value is not used for timing: the first hand-over goes by handedOver and then
    // sets it.
    Clock::time_point last{};
    bool more = true;
    sftp.readDirectory(dir, [&](std::vector<sftp::NameEntry> &answer) {
        for (auto &entry : answer)
            if (isSafeEntryName(entry.name)) batch.push_back(entryOf(sftp, dir, entry));
        const Clock::time_point now = Clock::now();
        // Returning true reads on. With a hand-over at 0 ms, answers at 40 and 80 ms are only
        // gathered, and one at 120 ms sends all three together.
        if (batch.empty() || (handedOver && now - last < gather)) return true;
        handedOver = true;
        last = now;
        // The exchange leaves a fresh empty batch to fill. A false from the sink is kept in more,
        // so the remainder is not sent after the caller has stopped.
        more = sink(std::exchange(batch, {}));
        return more;
    });
    // Sends what the last interval gathered. An empty folder gets one empty batch, so the sink
    // hears of a successful listing at least once.
    if (more && (!batch.empty() || !handedOver)) {
        handedOver = true;
        sink(std::move(batch));
    }
}

class SftpBackend final : public Backend
{
public:
    void testConnection(const ConnectionParams &params) override
    {
        // Opened directly instead of taken from the pool, so the test covers a real connection
        // with these params and not an earlier session.
        auto connection = SshConnection::open(params);
        // Asking for the current folder makes the SFTP side answer too, beyond the SSH connection.
        connection->sftp().realpath(".");
        sshPool().give(params.poolKey(), std::move(connection), TrustStore::instance().generation());
    }

    // Collects the batches into one vector; the sink returns true throughout, so the listing runs
    // to its end.
    std::vector<FileEntry> listDirectory(const ConnectionParams &params, const std::string &path) override
    {
        std::vector<FileEntry> out;
        listDirectoryInBatches(params, path, [&](std::vector<FileEntry> &&batch) {
            out.insert(out.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
            return true;
        });
        return out;
    }

    void listDirectoryInBatches(const ConnectionParams &params, const std::string &path,
                                const ListingSink &sink) override
    {
        // Once entries went out, a dropped connection ends the listing: read
        // again from the start it would hand them over twice.
        bool handedOver = false;
        // Holds the failure that came after entries had gone out, and outlives a single run of the
        // function below.
        std::exception_ptr dropped;
        withSsh(
            params,
            [&](SshConnection &c) {
                // Reached when the function is run again on a new session: the first failure is
                // raised again instead of listing from the start.
                if (dropped) std::rethrow_exception(dropped);
                try {
                    listInto(c.sftp(), path, sink, handedOver);
                } catch (const EngineError &) {
                    // With nothing handed over yet, dropped stays empty and a repeat may list the
                    // folder afresh.
                    if (handedOver) dropped = std::current_exception();
                    throw;
                }
            },
            Repeat::Harmless);
    }

    std::string currentDirectory(const ConnectionParams &params) override
    {
        return withSsh(
            params, [&](SshConnection &c) { return c.sftp().realpath("."); }, Repeat::Harmless);
    }

    void createDirectory(const ConnectionParams &params, const std::string &path) override
    {
        withSsh(
            params,
            [&](SshConnection &c) {
                SftpClient &sftp = c.sftp();
                try {
                    sftp.makeDirectory(path);
                } catch (const EngineError &e) {
                    // The extra lookup is made only after a generic failure, so a successful
                    // creation costs one request. As lstat does not follow links, a link whose
                    // target is missing also counts as existing.
                    if (e.code() == code::IoError && sftp.lstat(path))
                        throw EngineError(code::AlreadyExists,
                                          "Cannot create the folder " + path + ": it already exists", {}, true);
                    throw;
                }
            },
            Repeat::Harmless);
    }

    void deleteFile(const ConnectionParams &params, const std::string &path) override
    {
        withSsh(params, [&](SshConnection &c) {
            SftpClient &sftp = c.sftp();
            try {
                sftp.removeFile(path);
            } catch (const EngineError &e) {
                // Both codes lead to the lookup, as a folder given to removeFile may be refused
                // with either. If the path is no folder, the server's own error goes out.
                if (e.code() == code::IoError || e.code() == code::PermissionDenied) {
                    // lstat looks at the path itself, so a link to a folder is not mistaken for a
                    // folder.
                    auto attrs = sftp.lstat(path);
                    if (attrs && attrs->isDirectory())
                        throw EngineError(code::InvalidArgument, "Cannot delete " + path + ": it is a folder", {},
                                          true);
                }
                throw;
            }
        });
    }

    // Tries the removal first and asks questions only after a generic failure: a folder with
    // entries becomes NotEmpty, something other than a folder InvalidArgument. In the remaining
    // cases, such as an empty folder that still cannot be removed, the original error is rethrown.
    void deleteDirectory(const ConnectionParams &params, const std::string &path) override
    {
        withSsh(params, [&](SshConnection &c) {
            SftpClient &sftp = c.sftp();
            try {
                sftp.removeDirectory(path);
            } catch (const EngineError &e) {
                if (e.code() == code::IoError) {
                    auto attrs = sftp.lstat(path);
                    // The order matters: the folder is read only once lstat has shown that it is
                    // one.
                    if (attrs && attrs->isDirectory() && hasEntries(sftp, path))
                        throw EngineError(code::NotEmpty, "Cannot delete the folder " + path + ": it is not empty", {},
                                          true);
                    if (attrs && !attrs->isDirectory())
                        throw EngineError(code::InvalidArgument, "Cannot delete " + path + " as a folder: it is a file",
                                          {}, true);
                }
                throw;
            }
        });
    }

    void rename(const ConnectionParams &params, const std::string &from, const std::string &to) override
    {
        withSsh(params, [&](SshConnection &c) {
            SftpClient &sftp = c.sftp();
            try {
                sftp.rename(from, to);
            } catch (const EngineError &e) {
                // Both names must exist before the target is blamed; with from missing, the
                // original error is the more accurate one.
                if (e.code() == code::IoError && sftp.lstat(from) && sftp.lstat(to))
                    throw EngineError(code::AlreadyExists,
                                      "Cannot rename " + from + " to " + to + ": " + to + " already exists", {}, true);
                throw;
            }
        });
    }

    // A segmented transfer whose connection broke mid-way (closed or cut,
    // not stalled) goes on over a new connection with only what is left, as
    // long as each attempt gets further. When it gives up, the destination is
    // cut after its unbroken start, so its size stays a safe place to resume
    // from.
    uint64_t upload(const ConnectionParams &params, const std::string &localPath, const std::string &remotePath,
                    uint64_t offset, ProgressReporter &progress) override
    {
        // Opened once, outside the loop, so each attempt reads the same open file and the size
        // taken from it.
        LocalFile file = LocalFile::openForUpload(localPath);
        // Shared by all attempts: it carries what is already done from a broken connection to the
        // next one.
        SegmentState state;
        for (int attempt = 0;; ++attempt) {
            // Before segmentation has begun there is no figure to compare with. The largest value
            // then lets any remaining count pass goOn's test for progress.
            const uint64_t before = state.active() ? state.leftBytes() : UINT64_MAX;
            try {
                return withSsh(params, [&](SshConnection &c) {
                    return c.sftp().upload(file.fd(), file.size(), remotePath, offset, progress, &c, &state);
                });
            } catch (const EngineError &e) {
                if (goOn(state, e, attempt, before)) continue;
                // A transfer that was not segmented has no later pieces beyond a gap, so its
                // destination is left as it is.
                if (state.active()) {
                    try {
                        // Segments land out of order: if the first 8 MiB are whole and a later
                        // segment wrote up to 20 MiB, the size would claim 20. Cutting to 8
                        // removes the gap and everything after it.
                        withSsh(params, [&](SshConnection &c) { c.sftp().setSize(remotePath, state.unbroken()); });
                    } catch (const EngineError &) {
                        logPassedOver("Cutting " + remotePath + " back to what arrived whole");
                    }
                }
                // The inner handler has ended by now, so this rethrows the transfer's error and
                // not the one from the cut.
                throw;
            }
        }
    }

    uint64_t download(const ConnectionParams &params, const std::string &remotePath, const std::string &localPath,
                      uint64_t offset, ProgressReporter &progress) override
    {
        LocalFile file = LocalFile::openForDownload(localPath);
        // As in upload, the state outlives each attempt, and the open local file keeps the
        // segments already written.
        SegmentState state;
        uint64_t bytes = 0;
        for (int attempt = 0;; ++attempt) {
            const uint64_t before = state.active() ? state.leftBytes() : UINT64_MAX;
            try {
                bytes = withSsh(params, [&](SshConnection &c) {
                    return c.sftp().download(remotePath, file.fd(), offset, progress, &c, &state);
                });
                break;
            } catch (const EngineError &e) {
                if (goOn(state, e, attempt, before)) continue;
                if (state.active()) {
                    // The local file can be cut without a session, so this works while the server
                    // is out of reach. Progress is then lowered to the same length, as it may have
                    // counted bytes beyond the gap.
                    if (::ftruncate(file.fd(), off_t(state.unbroken())) == 0)
                        progress.set(state.unbroken(), state.size);
                    else
                        logLine(LogLevel::Warning,
                                "Cutting " + localPath + " back to what arrived whole failed: " + std::strerror(errno));
                }
                throw;
            }
        }
        // Only a completed attempt gets here; failures either loop or leave by the throw above.
        file.close(localPath);
        return bytes;
    }

    std::optional<uint64_t> remoteFileSize(const ConnectionParams &params, const std::string &path) override
    {
        return withSsh(
            params,
            [&](SshConnection &c) -> std::optional<uint64_t> {
                auto attrs = c.sftp().stat(path);
                // Nothing found gives nullopt, while a file whose size the server left out gives
                // 0. Callers can thus tell a missing file from an empty one, but not an unknown
                // size from an empty one.
                if (!attrs) return std::nullopt;
                return attrs->size.value_or(0);
            },
            Repeat::Harmless);
    }

    void transferFiles(const ConnectionParams &params, Direction direction, ManyFiles &run) override
    {
        // run is held outside the lambda, so its record of the files outlasts the session that
        // each call borrows.
        acrossSessions(run, [&] { withSsh(params, [&](SshConnection &c) { sftpMoveFiles(c, direction, run); }); });
    }

    void makeFolders(const ConnectionParams &params, const std::vector<std::string> &paths,
                     const FolderFailure &failed) override
    {
        // Repeat::Harmless is not passed here, unlike for a single folder; single failures go to
        // the caller's callback.
        withSsh(params, [&](SshConnection &c) { sftpMakeFolders(c.sftp(), paths, failed); });
    }

    std::vector<TreeEntry> walkTree(const ConnectionParams &params, const std::string &root) override
    {
        // A relative root is resolved on the same session that then walks it.
        return withSsh(
            params, [&](SshConnection &c) { return sftpWalkTree(c.sftp(), absolute(c.sftp(), root)); },
            Repeat::Harmless);
    }

    // Closes idle sessions only. One in use has been taken out of the pool, so its call goes on
    // and may give it back afterwards.
    void closeAll() override { sshPool().clear(); }

private:
    // Decides whether a failed attempt is followed by another. It needs a segmented transfer, a
    // ConnectionFailed error, a repeat left and fewer bytes to go than before: from 40 MiB left
    // down to 25 goes on, still at 40 gives up.
    static bool goOn(const SegmentState &state, const EngineError &e, int attempt, uint64_t leftBefore)
    {
        // Attempts count from 0, so 0, 1 and 2 may be followed by another and a transfer runs at
        // most four times.
        constexpr int kMaxRepeats = 3;
        const bool again = state.active() && e.code() == code::ConnectionFailed && attempt < kMaxRepeats &&
                           state.leftBytes() < leftBefore;
        if (again && logEnabled())
            logFailure("A segmented transfer goes on over a new connection with " + std::to_string(state.leftBytes()) +
                           " bytes left",
                       e);
        return again;
    }

    static bool hasEntries(SftpClient &sftp, const std::string &path)
    {
        // A listing may hold "." and ".." even for an empty folder, so these two do not count.
        for (auto &e : sftp.readDirectory(path))
            if (e.name != "." && e.name != "..") return true;
        return false;
    }
};

} // namespace

// The backend holds no data of its own, so all callers can share one instance; connections come
// from sshPool().
Backend &sftpBackend()
{
    static SftpBackend backend;
    return backend;
}

} // namespace relaycore
