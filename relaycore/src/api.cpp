// The C interface: argument checks, dispatch to the protocol backend, and the
// one place where exceptions become rc_error values.
#include "relaycore.h"

#include "backend.h"
#include "cresults.h"
#include "engineerror.h"
#include "enginelog.h"
#include "extract.h"
#include "localfile.h"
#include "manyfiles.h"
#include "pathcheck.h"
#include "progressregistry.h"
#include "remotescript.h"
#include "sessionpool.h"
#include "settings.h"
#include "sshexec.h"
#include "sshpool.h"
#include "treetransfer.h"
#include "truststore.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace relaycore;

namespace {

// Runs body; any exception becomes an rc_error. Nothing escapes into C.
template <class Body> rc_error *guarded(Body body) noexcept
{
    // Handlers run from the most specific to the most general. std::bad_alloc is itself a
    // std::exception, so it has to be caught before that handler or it would be logged and
    // reported as an unexpected failure. A null return means success, which is why the body hands
    // its results back through out parameters.
    try {
        body();
        return nullptr;
    } catch (const EngineError &e) {
        // An EngineError keeps its own code here, while the handlers below report IoError. Code
        // that wants the caller to see a particular code must therefore throw EngineError. This
        // path writes no log line, unlike the two for unexpected failures.
        return makeError(e);
    } catch (const std::bad_alloc &) {
        return makeError(code::IoError, "The engine ran out of memory");
    } catch (const std::exception &e) {
        logLine(LogLevel::Error, std::string("Unexpected engine failure: ") + e.what());
        return makeError(code::IoError, std::string("Unexpected engine failure: ") + e.what());
    } catch (...) {
        logLine(LogLevel::Error, "Unexpected engine failure");
        return makeError(code::IoError, "Unexpected engine failure");
    }
}

// Run before the first write through an out pointer, so a null one becomes an InvalidArgument
// error instead of a crash.
void requireOut(const void *out)
{
    if (!out) throw EngineError(code::InvalidArgument, "No place for the result was given");
}

// Building a std::string from a null pointer is undefined behaviour, so optional C texts pass
// through here and null becomes the empty string. Null and empty cannot be told apart afterwards;
// callers that must refuse null test the pointer themselves.
std::string text(const char *value) { return value ? value : ""; }

// An entry for the C interface with the given texts (copies or lent ones).
rc_file_entry entryOf(const FileEntry &e, char *name, char *path)
{
    // Ownership of name and path depends on the caller: rc_list_directory passes heap copies that
    // rc_file_list_free releases, while the batched listing passes pointers into strings that die
    // after the callback.
    rc_file_entry c{};
    c.name = name;
    c.path = path;
    c.is_directory = e.isDirectory ? 1 : 0;
    c.size = e.size;
    // The has_ flags separate an unknown value from a real zero. Permissions of 0 that were
    // reported give has_permissions 1 and permissions 0; permissions that were not reported give 0
    // and 0.
    c.has_modified = e.modified ? 1 : 0;
    c.modified = e.modified.value_or(0);
    c.has_permissions = e.permissions ? 1 : 0;
    c.permissions = e.permissions.value_or(0);
    return c;
}

rc_test_result *newTestResult(bool success, const std::string &message)
{
    // calloc leaves trust_code and details null and has_latency 0, so a result is complete for
    // rc_test_result_free even when runTest adds nothing more. The C allocator is needed because
    // that function releases with std::free.
    auto *r = static_cast<rc_test_result *>(std::calloc(1, sizeof(rc_test_result)));
    if (!r) throw std::bad_alloc();
    r->success = success ? 1 : 0;
    r->message = copyText(message);
    return r;
}

// A connection that cannot be made is an answer, not an error: the EngineError is turned into a
// result with success 0 and the C call still returns null. Callers have to look at the result's
// success as well as the returned rc_error.
void runTest(const ConnectionParams &params, rc_test_result **out)
{
    // steady_clock is used because it does not jump when the system time is set. The measured span
    // covers the whole testConnection call, so latency_ms is the time of the full test, not of one
    // network round trip.
    auto started = std::chrono::steady_clock::now();
    try {
        backendFor(params).testConnection(params);
        auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        rc_test_result *r = newTestResult(true, "Connected to " + params.endpoint() + " as " + params.user +
                                                    (params.jump ? " through " + params.jump->where() : ""));
        r->has_latency = 1;
        r->latency_ms = uint64_t(elapsed.count());
        *out = r;
    } catch (const EngineError &e) {
        // Bad arguments are the caller's mistake and say nothing about the server, so this code
        // goes on to guarded and comes back as an rc_error. In that case *out keeps the null its
        // caller stored.
        if (e.code() == code::InvalidArgument) throw;
        rc_test_result *r = newTestResult(false, e.message());
        // trust_code is filled for trust failures alone, so a non-null trust_code lets the caller
        // tell a host identity problem from an ordinary failure that carries just a message.
        if (e.isTrustFailure()) {
            r->trust_code = copyText(e.code());
            r->details = e.details().empty() ? nullptr : copyText(e.details());
        }
        *out = r;
    }
}

// Each ended file handed to the caller's function as an rc_file_result
// whose texts are lent for the call; no function: nothing is reported.
FileSink resultsTo(rc_file_done_fn fn, void *user)
{
    if (!fn) return {};
    // fn and user are captured by value because the sink is called after resultsTo has returned.
    // What user points to belongs to the caller and must stay valid until the whole transfer call
    // ends.
    return [fn, user](const FileJob &job, uint64_t bytes, const EngineError *error) {
        // Declared outside the if so that the characters e.message points to are still alive when
        // fn runs below.
        std::string message;
        rc_error e{};
        if (error) {
            message = error->message();
            // rc_error has non-const fields because it normally owns its texts. Here they belong
            // to the EngineError, so the casts just fit the type: the callback must neither change
            // them nor pass this error to rc_error_free.
            e.code = const_cast<char *>(error->code().c_str());
            e.message = const_cast<char *>(message.c_str());
            e.details = error->details().empty() ? nullptr : const_cast<char *>(error->details().c_str());
        }
        // job.index is the file's number within the transfer, which lets the callback match a
        // result to its request without comparing paths. The error pointer is null for a file that
        // succeeded.
        rc_file_result r{job.index, job.localPath.c_str(), job.remotePath.c_str(), bytes, error ? &e : nullptr};
        // The C function's 0 becomes true for the transfer code, and a nonzero value becomes
        // false. The batched listing uses the same convention.
        return fn(&r, user) == 0;
    };
}

rc_error *manyFiles(const rc_connection *conn, const rc_transfer_item *items, size_t count, const char *transfer_id,
                    rc_file_done_fn fn, void *user, Direction direction)
{
    return guarded([&] {
        // A null items pointer is accepted together with count 0; the loop then does not run and
        // transferItems receives an empty list.
        if (count > 0 && !items) throw EngineError(code::InvalidArgument, "No files were given");
        auto params = ConnectionParams::from(conn);
        std::vector<FileJob> jobs;
        jobs.reserve(count);
        // The index is the position in the caller's array, so the result for items[2] carries
        // index 2 whatever order the files finish in. Null paths become empty strings here and
        // stay in the list, which keeps the numbering aligned with the array.
        for (size_t i = 0; i < count; ++i) jobs.push_back({i, text(items[i].local_path), text(items[i].remote_path)});
        ProgressReporter progress(transfer_id);
        transferItems(params, direction, std::move(jobs), progress, resultsTo(fn, user));
    });
}

// Takes the local root first for both directions. The two backend calls differ in order:
// uploadTree gets local then remote, downloadTree gets remote then local, so swapping them would
// compile but reverse source and target.
rc_error *tree(const rc_connection *conn, const char *local_root, const char *remote_root, const char *transfer_id,
               rc_file_done_fn fn, void *user, Direction direction)
{
    return guarded([&] {
        // The roots are checked before the connection parameters are built, so an empty local path
        // is reported without contacting a server.
        if (!local_root || !*local_root) throw EngineError(code::InvalidArgument, "The local folder path is empty");
        checkRemotePath(remote_root, "remote folder path");
        auto params = ConnectionParams::from(conn);
        ProgressReporter progress(transfer_id);
        if (direction == Direction::Upload)
            uploadTree(params, local_root, remote_root, progress, resultsTo(fn, user));
        else
            downloadTree(params, remote_root, local_root, progress, resultsTo(fn, user));
    });
}

} // namespace

extern "C" {

const char *relaycore_interface_fingerprint(void) { return RELAYCORE_INTERFACE_FINGERPRINT; }

// Meant for errors returned by the functions here. The rc_error inside an rc_file_result lives on
// the stack with lent texts and must not be passed in. Null fields, such as absent details, are
// fine because std::free ignores null.
void rc_error_free(rc_error *e)
{
    if (!e) return;
    std::free(e->code);
    std::free(e->message);
    std::free(e->details);
    std::free(e);
}

void rc_string_free(char *t) { std::free(t); }

void rc_file_list_free(rc_file_list *l)
{
    if (!l) return;
    // count must equal the number of filled entries, since it is the sole guide to which name and
    // path pointers are released.
    for (size_t i = 0; i < l->count; ++i) {
        std::free(l->entries[i].name);
        std::free(l->entries[i].path);
    }
    std::free(l->entries);
    std::free(l);
}

void rc_test_result_free(rc_test_result *r)
{
    if (!r) return;
    std::free(r->message);
    std::free(r->trust_code);
    std::free(r->details);
    std::free(r);
}

void rc_command_result_free(rc_command_result *r)
{
    if (!r) return;
    std::free(r->stdout_data);
    std::free(r->stderr_data);
    std::free(r);
}

void rc_extract_result_free(rc_extract_result *r)
{
    if (!r) return;
    std::free(r->message);
    std::free(r->output);
    std::free(r);
}

void rc_shutdown(void)
{
    sftpBackend().closeAll();
    ftpBackend().closeAll();
}

void rc_set_log_callback(rc_log_fn fn, void *user) { setLogCallback(fn, user); }

void rc_set_connection_timeout(uint32_t seconds) { setConnectionTimeoutSeconds(seconds); }

rc_error *rc_list_directory(const rc_connection *conn, const char *path, rc_file_list **out)
{
    return guarded([&] {
        // The null test comes first, then *out is cleared, so after a failure the caller finds
        // null instead of a stale pointer that it might free a second time.
        requireOut(out);
        *out = nullptr;
        auto params = ConnectionParams::from(conn);
        auto entries = backendFor(params).listDirectory(params, text(path));
        auto *list = static_cast<rc_file_list *>(std::calloc(1, sizeof(rc_file_list)));
        if (!list) throw std::bad_alloc();
        // For an empty folder room for one entry is still requested, because calloc with a count
        // of 0 may return null, which the check below would mistake for lack of memory. The caller
        // then gets a valid list with count 0.
        list->entries =
            static_cast<rc_file_entry *>(std::calloc(entries.size() ? entries.size() : 1, sizeof(rc_file_entry)));
        if (!list->entries) {
            std::free(list);
            throw std::bad_alloc();
        }
        // count starts at 0 from calloc and serves as the write position: three entries go to
        // slots 0, 1 and 2 and leave count at 3, the value rc_file_list_free relies on.
        for (const auto &e : entries) list->entries[list->count++] = entryOf(e, copyText(e.name), copyText(e.path));
        *out = list;
    });
}

rc_error *rc_list_directory_batched(const rc_connection *conn, const char *path, rc_list_batch_fn fn, void *user)
{
    return guarded([&] {
        if (!fn) throw EngineError(code::InvalidArgument, "No function was given for the listing's entries.");
        auto params = ConnectionParams::from(conn);
        // Kept outside the lambda so its memory is reused from batch to batch. It holds pointers
        // into the current batch's strings, so its contents mean nothing once that batch is gone.
        std::vector<rc_file_entry> view;
        backendFor(params).listDirectoryInBatches(params, text(path), [&](std::vector<FileEntry> &&batch) {
            // The texts are lent for the call only: no copies.
            view.clear();
            view.reserve(batch.size());
            for (const auto &e : batch)
                view.push_back(entryOf(e, const_cast<char *>(e.name.c_str()), const_cast<char *>(e.path.c_str())));
            // batch is still alive during this call, which is what keeps the lent texts valid. A
            // callback that wants a name later has to copy it before returning.
            return fn(view.data(), view.size(), user) == 0;
        });
    });
}

rc_error *rc_get_current_directory(const rc_connection *conn, char **out)
{
    // The returned text is a copy owned by the caller, to be released with rc_string_free.
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        auto params = ConnectionParams::from(conn);
        *out = copyText(backendFor(params).currentDirectory(params));
    });
}

rc_error *rc_test_connection(const rc_connection *conn, rc_test_result **out)
{
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        runTest(ConnectionParams::from(conn), out);
    });
}

rc_error *rc_test_connection_with_key(const char *host, uint16_t port, const char *username, const char *key_path,
                                      const char *key_passphrase, rc_test_result **out)
{
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        if (!key_path || !*key_path) throw EngineError(code::InvalidArgument, "No private key file was given");
        // The values are matched to rc_connection's fields by position, so reordering or inserting
        // fields in that struct changes what this line means. The struct borrows the caller's
        // pointers and lives on the stack through the whole runTest call.
        rc_connection conn{host, port, "sftp", username, "", key_path, key_passphrase};
        runTest(ConnectionParams::from(&conn), out);
    });
}

rc_error *rc_create_directory(const rc_connection *conn, const char *path)
{
    return guarded([&] {
        // Checked before the connection parameters and the backend are touched, so a path refused
        // here causes no network traffic. The delete and rename functions below keep the same
        // order.
        checkRemotePath(path, "folder path");
        auto params = ConnectionParams::from(conn);
        backendFor(params).createDirectory(params, path);
    });
}

rc_error *rc_delete_file(const rc_connection *conn, const char *path)
{
    return guarded([&] {
        checkRemotePath(path, "file path");
        auto params = ConnectionParams::from(conn);
        backendFor(params).deleteFile(params, path);
    });
}

rc_error *rc_delete_directory(const rc_connection *conn, const char *path)
{
    return guarded([&] {
        checkRemotePath(path, "folder path");
        auto params = ConnectionParams::from(conn);
        backendFor(params).deleteDirectory(params, path);
    });
}

rc_error *rc_rename_item(const rc_connection *conn, const char *old_path, const char *new_path)
{
    return guarded([&] {
        // Both names are checked up front, with separate labels so the error text tells the caller
        // which of the two was refused.
        checkRemotePath(old_path, "current path");
        checkRemotePath(new_path, "new path");
        auto params = ConnectionParams::from(conn);
        backendFor(params).rename(params, old_path, new_path);
    });
}

static rc_error *upload(const rc_connection *conn, const char *local_path, const char *remote_path, uint64_t offset,
                        const char *transfer_id, uint64_t *bytes, int *restarted = nullptr)
{
    // Set outside guarded so the flag has a defined value even when the call fails early. bytes is
    // different: it is written on success alone and keeps its old content after an error.
    if (restarted) *restarted = 0;
    return guarded([&] {
        checkRemotePath(remote_path, "remote path");
        if (!local_path || !*local_path) throw EngineError(code::InvalidArgument, "The local file path is empty");
        auto params = ConnectionParams::from(conn);
        ProgressReporter progress(transfer_id);
        uint64_t n = backendFor(params).upload(params, local_path, remote_path, offset, progress);
        if (bytes) *bytes = n;
        // The flag can be read only after the backend's upload has returned, since the reporter
        // carries it back. A caller that asked for offset 5000 and finds restarted at 1 knows its
        // offset was not kept and must not add 5000 to the byte count itself.
        if (restarted) *restarted = progress.restartedFromZero ? 1 : 0;
    });
}

// tracked: writes local_path itself from `offset` and keeps what it wrote on
// failure. Otherwise the file is written under a temporary name beside the
// target and renamed over it only when complete.
static rc_error *download(const rc_connection *conn, const char *remote_path, const char *local_path, uint64_t offset,
                          const char *transfer_id, bool tracked, uint64_t *bytes)
{
    return guarded([&] {
        checkRemotePath(remote_path, "remote path");
        if (!local_path || !*local_path) throw EngineError(code::InvalidArgument, "The local file path is empty");
        auto params = ConnectionParams::from(conn);
        ProgressReporter progress(transfer_id);
        uint64_t n = 0;
        if (tracked) {
            n = backendFor(params).download(params, remote_path, local_path, offset, progress);
        } else {
            // The untracked path passes offset 0 to the backend: a new temporary file has no
            // earlier bytes to continue from. Leaving this block by an exception skips commit, so
            // the user's existing file is not replaced by a partial one.
            ReplacementFile partial(local_path);
            try {
                n = backendFor(params).download(params, remote_path, partial.path(), 0, progress);
            } catch (const EngineError &e) {
                // Messages name the file the user chose, not our temporary one.
                std::string message = e.message();
                // The search resumes behind the inserted text, so a replacement is never scanned
                // again and the loop ends. With "Cannot write /d/a.tmp" and the target "/d/a", the
                // match is at 13; after the replacement the next search starts at 13 + 4 = 17.
                for (auto at = message.find(partial.path()); at != std::string::npos;
                     at = message.find(partial.path(), at + std::strlen(local_path)))
                    message.replace(at, partial.path().size(), local_path);
                // Code, details and the session's usable state are carried over unchanged, since
                // callers decide by them; the message alone is rewritten.
                throw EngineError(e.code(), message, e.details(), e.sessionUsable());
            }
            // Runs after the backend has returned without throwing. Moving it earlier would put an
            // incomplete file in the target's place.
            partial.commit();
        }
        // Set after commit, so an untracked download reports its size only once the file stands
        // under its final name.
        if (bytes) *bytes = n;
    });
}

rc_error *rc_upload_file(const rc_connection *conn, const char *local_path, const char *remote_path, uint64_t *bytes)
{
    // A null transfer id goes to the reporter because this form gives the caller no id under which
    // to ask for progress.
    return upload(conn, local_path, remote_path, 0, nullptr, bytes);
}

rc_error *rc_download_file(const rc_connection *conn, const char *remote_path, const char *local_path, uint64_t *bytes)
{
    return download(conn, remote_path, local_path, 0, nullptr, false, bytes);
}

rc_error *rc_upload_file_tracked(const rc_connection *conn, const char *local_path, const char *remote_path,
                                 uint64_t offset, const char *transfer_id, uint64_t *bytes)
{
    // No restarted pointer is passed, so this form does not tell the caller when an upload began
    // again from zero; the _ex form below does.
    return upload(conn, local_path, remote_path, offset, transfer_id, bytes);
}

rc_error *rc_upload_file_tracked_ex(const rc_connection *conn, const char *local_path, const char *remote_path,
                                    uint64_t offset, const char *transfer_id, uint64_t *bytes, int *restarted)
{
    return upload(conn, local_path, remote_path, offset, transfer_id, bytes, restarted);
}

rc_error *rc_download_file_tracked(const rc_connection *conn, const char *remote_path, const char *local_path,
                                   uint64_t offset, const char *transfer_id, uint64_t *bytes)
{
    return download(conn, remote_path, local_path, offset, transfer_id, true, bytes);
}

rc_error *rc_upload_files(const rc_connection *conn, const rc_transfer_item *items, size_t count,
                          const char *transfer_id, rc_file_done_fn fn, void *user)
{
    return manyFiles(conn, items, count, transfer_id, fn, user, Direction::Upload);
}

rc_error *rc_download_files(const rc_connection *conn, const rc_transfer_item *items, size_t count,
                            const char *transfer_id, rc_file_done_fn fn, void *user)
{
    return manyFiles(conn, items, count, transfer_id, fn, user, Direction::Download);
}

rc_error *rc_upload_tree(const rc_connection *conn, const char *local_root, const char *remote_root,
                         const char *transfer_id, rc_file_done_fn fn, void *user)
{
    return tree(conn, local_root, remote_root, transfer_id, fn, user, Direction::Upload);
}

rc_error *rc_download_tree(const rc_connection *conn, const char *remote_root, const char *local_root,
                           const char *transfer_id, rc_file_done_fn fn, void *user)
{
    return tree(conn, local_root, remote_root, transfer_id, fn, user, Direction::Download);
}

rc_error *rc_get_remote_file_size(const rc_connection *conn, const char *path, int *exists, uint64_t *size)
{
    // A missing file is an answer, not an error: the call returns null with exists 0. Both outputs
    // are zeroed before the path check, so they are defined after later failures too.
    return guarded([&] {
        requireOut(exists);
        requireOut(size);
        *exists = 0;
        *size = 0;
        checkRemotePath(path, "remote path");
        auto params = ConnectionParams::from(conn);
        // The condition tests whether a size was found, not whether it is nonzero. An empty file
        // therefore gives exists 1 and size 0, while a missing one gives 0 and 0.
        if (auto n = backendFor(params).remoteFileSize(params, path)) {
            *exists = 1;
            *size = *n;
        }
    });
}

// Returns 1 when progress was found and 0 otherwise. There is no rc_error to carry a reason, so an
// unknown id, a null id and an internal exception look the same, and the outputs are left
// untouched in those cases.
int rc_get_transfer_progress(const char *transfer_id, uint64_t *transferred, uint64_t *total)
{
    if (!transfer_id) return 0;
    try {
        // p is one result of a single lookup, so both numbers come from the same answer. Asking
        // separately for transferred and total could mix two moments of a running transfer.
        auto p = ProgressRegistry::instance().get(transfer_id);
        if (!p) return 0;
        if (transferred) *transferred = p->transferred;
        if (total) *total = p->total;
        return 1;
    } catch (...) {
        return 0;
    }
}

int rc_is_extract_supported(const char *protocol) { return extractSupported(protocol) ? 1 : 0; }

rc_error *rc_extract_archive(const rc_connection *conn, const char *archive_path, const char *destination,
                             rc_extract_result **out)
{
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        // An extraction that ran and failed comes back as outcome.success false with its message
        // and output, not as an rc_error. Callers must check both, as with the connection test. A
        // null destination is passed on as the empty string.
        auto outcome = extractArchive(ConnectionParams::from(conn), archive_path, text(destination));
        auto *r = static_cast<rc_extract_result *>(std::calloc(1, sizeof(rc_extract_result)));
        if (!r) throw std::bad_alloc();
        r->success = outcome.success ? 1 : 0;
        r->message = copyText(outcome.message);
        r->output = copyText(outcome.output);
        *out = r;
    });
}

// Copies the output into C memory that rc_command_result_free releases. The exit code is passed on
// as data: a nonzero one does not make the call an error here.
static rc_command_result *commandResult(const CommandOutput &output)
{
    auto *r = static_cast<rc_command_result *>(std::calloc(1, sizeof(rc_command_result)));
    if (!r) throw std::bad_alloc();
    r->exit_code = output.exitCode;
    // The extra byte holds a closing zero, and it also keeps the request above size 0 when the
    // command printed nothing, so a null result here really means lack of memory.
    r->stdout_data = static_cast<char *>(std::malloc(output.out.size() + 1));
    r->stderr_data = static_cast<char *>(std::malloc(output.err.size() + 1));
    if (!r->stdout_data || !r->stderr_data) {
        // Works on a half-filled result because calloc set the other pointers to null and a failed
        // malloc gives null too, which std::free ignores.
        rc_command_result_free(r);
        throw std::bad_alloc();
    }
    // memcpy with the stored length keeps zero bytes inside the output. For the three bytes a, 0,
    // b, stdout_len is 3 and four bytes are allocated; a caller using strlen would see just the
    // first one.
    std::memcpy(r->stdout_data, output.out.data(), output.out.size());
    r->stdout_data[output.out.size()] = '\0';
    r->stdout_len = output.out.size();
    std::memcpy(r->stderr_data, output.err.data(), output.err.size());
    r->stderr_data[output.err.size()] = '\0';
    r->stderr_len = output.err.size();
    return r;
}

rc_error *rc_execute_ssh_command(const rc_connection *conn, const char *command, rc_command_result **out)
{
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        if (!command) throw EngineError(code::InvalidArgument, "No command was given");
        auto params = ConnectionParams::from(conn, Protocol::Sftp);
        // The lambda's output is returned through withSsh as an ordinary C++ value. It is turned
        // into C memory afterwards, when the SSH work is over.
        auto output = withSsh(params, [&](SshConnection &c) { return runCommand(c, command); });
        *out = commandResult(output);
    });
}

rc_error *rc_execute_ssh_script(const rc_connection *conn, const char *script, const char *const *args, size_t nargs,
                                rc_command_result **out)
{
    return guarded([&] {
        requireOut(out);
        *out = nullptr;
        if (!script) throw EngineError(code::InvalidArgument, "No script was given");
        // Null args is accepted when nargs is 0, for a script that takes no values.
        if (nargs > 0 && !args) throw EngineError(code::InvalidArgument, "The script's values are missing");
        std::vector<std::string> values;
        values.reserve(nargs);
        for (size_t i = 0; i < nargs; ++i) {
            // A null value is refused instead of becoming empty as text() would make it, so the
            // script cannot run with an argument silently blanked. The check happens before a
            // connection is used.
            if (!args[i]) throw EngineError(code::InvalidArgument, "A value of the script is missing");
            values.emplace_back(args[i]);
        }
        auto params = ConnectionParams::from(conn, Protocol::Sftp);
        auto output = withSsh(params, [&](SshConnection &c) { return runScript(c, script, values); });
        *out = commandResult(output);
    });
}

rc_error *rc_trust_host(const char *host, uint16_t port, const char *kind, const char *fingerprint)
{
    return guarded([&] {
        auto k = parseTrustKind(kind);
        // text(kind) lets the message be built for a null kind too; it then shows an empty pair of
        // quotes.
        if (!k) throw EngineError(code::InvalidArgument, "Unknown trust kind \"" + text(kind) + "\"");
        if (!host || !*host || !fingerprint || !*fingerprint)
            throw EngineError(code::InvalidArgument, "A host and a fingerprint are required");
        TrustStore::instance().trust({host, port, *k, fingerprint});
    });
}

rc_error *rc_forget_trusted_host(const char *host, uint16_t port, const char *kind)
{
    return guarded([&] {
        auto k = parseTrustKind(kind);
        if (!k) throw EngineError(code::InvalidArgument, "Unknown trust kind \"" + text(kind) + "\"");
        // Unlike rc_trust_host, a null host is not refused but looked up as the empty string.
        TrustStore::instance().forget(text(host), port, *k);
    });
}

rc_error *rc_clear_trusted_hosts(void)
{
    return guarded([&] { TrustStore::instance().clear(); });
}

rc_error *rc_load_trusted_hosts(const rc_trusted_host *hosts, size_t count, uint32_t *taken)
{
    // Unusable entries are skipped so that one bad record does not stop the rest from loading.
    // With three hosts of which one has an unknown kind, load receives two and the call still
    // succeeds.
    return guarded([&] {
        if (count > 0 && !hosts) throw EngineError(code::InvalidArgument, "No trusted hosts were given");
        std::vector<TrustEntry> entries;
        entries.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            auto k = parseTrustKind(hosts[i].kind);
            if (!k || !hosts[i].host || !hosts[i].fingerprint) continue;
            entries.push_back({hosts[i].host, hosts[i].port, *k, hosts[i].fingerprint});
        }
        uint32_t n = TrustStore::instance().load(entries);
        // The number comes from the store's load, not from count, so a caller can compare it with
        // what it passed in to notice entries that were not taken.
        if (taken) *taken = n;
    });
}

} // extern "C"
