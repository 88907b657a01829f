/*
 * Runs the blocking calls of the relaycore C library on a thread pool and gives their results back
 * through coroutines. Each pooled method captures its arguments by value and passes a lambda to
 * onPool(); on the worker thread it builds native strings, makes the call, lets check() turn an
 * error into an exception, then copies the result and frees the library's record. Reports made
 * during a call travel the other way, queued to the application's thread by CallerRelay and
 * forwardEngineLine(). A few calls without a connection, such as getTransferProgress(), run
 * directly on the caller's thread.
 */
#include "relaycoreengine.h"

#include "base/utils/remotename.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QtConcurrent>
#include <atomic>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// An absent value and an empty one both give "" here, so callers look at the optional itself when
// the library must see null for an absent one.
std::string optionalUtf8(const std::optional<QString> &text) { return text ? text->toStdString() : std::string(); }

// UTF-8 copies of the connection parameters that live as long as the call.
struct NativeConnection
{
    // The native records point into this object's own strings, so each string gets its final value
    // before its c_str() is taken, and the object has to stay alive until the library call
    // returns.
    explicit NativeConnection(const ConnectionParams &p)
        : host(p.host.toStdString()), protocol(p.protocol.toStdString()), username(p.username.toStdString()),
          password(p.password.toStdString()), keyPath(optionalUtf8(p.keyPath)),
          keyPassphrase(optionalUtf8(p.keyPassphrase))
    {
        conn.host = host.c_str();
        conn.port = p.port;
        conn.protocol = protocol.c_str();
        conn.username = username.c_str();
        conn.password = password.c_str();
        // Null stands for no key, while a path that is present but empty still goes over as "".
        // The pass phrase below follows the same rule.
        conn.key_path = p.keyPath ? keyPath.c_str() : nullptr;
        conn.key_passphrase = p.keyPassphrase ? keyPassphrase.c_str() : nullptr;
        conn.use_agent = p.useAgent ? 1 : 0;
        // Without a bastion, conn.jump keeps the null it got from value initialisation, and the
        // jump strings stay empty and unused.
        if (p.jump) {
            jumpHost = p.jump->host.toStdString();
            jumpUsername = p.jump->username.toStdString();
            jumpPassword = p.jump->password.toStdString();
            jumpKeyPath = optionalUtf8(p.jump->keyPath);
            jumpKeyPassphrase = optionalUtf8(p.jump->keyPassphrase);
            jump.host = jumpHost.c_str();
            jump.port = p.jump->port;
            jump.username = jumpUsername.c_str();
            jump.password = jumpPassword.c_str();
            jump.key_path = p.jump->keyPath ? jumpKeyPath.c_str() : nullptr;
            jump.key_passphrase = p.jump->keyPassphrase ? jumpKeyPassphrase.c_str() : nullptr;
            jump.use_agent = p.jump->useAgent ? 1 : 0;
            conn.jump = &jump;
        }
    }
    // A copy would hold pointers into the source's strings and its jump record, which dangle once
    // the source is gone. Deleting this also rules out an implicit move.
    NativeConnection(const NativeConnection &) = delete;

    std::string host, protocol, username, password, keyPath, keyPassphrase;
    std::string jumpHost, jumpUsername, jumpPassword, jumpKeyPath, jumpKeyPassphrase;
    rc_jump_host jump{};
    rc_connection conn{};
};

// Null gives a null QString, so the caller cannot tell it from a text that is merely missing;
// optionalFromNative() keeps null apart from "".
QString fromNative(const char *text) { return text ? QString::fromUtf8(text) : QString(); }
std::optional<QString> optionalFromNative(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Turns an engine error into an ApiError thrown on the worker thread.
void check(const RelayCoreLibrary &lib, rc_error *error)
{
    // A null error means the call succeeded, so the caller simply goes on to its result.
    if (!error) return;
    // The texts are copied first because error_free() releases the record that holds them, and the
    // throw comes last because nothing after it would run.
    ApiError converted(fromNative(error->code), fromNative(error->message), optionalFromNative(error->details));
    lib.error_free(error);
    throw converted;
}

// Takes over the record: it is freed here, so the caller must not use it again. A null record
// gives the default result, with success false and an empty message.
engine::ConnectionTestResult convert(const RelayCoreLibrary &lib, rc_test_result *r)
{
    engine::ConnectionTestResult out;
    if (!r) return out;
    out.success = r->success != 0;
    out.message = fromNative(r->message);
    // latencyMs stays unset without the flag, so a measured 0 ms differs from no measurement.
    if (r->has_latency) out.latencyMs = r->latency_ms;
    out.trustCode = optionalFromNative(r->trust_code);
    out.details = optionalFromNative(r->details);
    lib.test_result_free(r);
    return out;
}

// Owns and frees the record as the conversion above does; a null record gives exit code 0 and no
// output.
SshCommandResult convert(const RelayCoreLibrary &lib, rc_command_result *r)
{
    SshCommandResult out;
    if (!r) return out;
    out.exitCode = r->exit_code;
    // Copied by length rather than up to the first zero byte, so binary output arrives whole and
    // stays as bytes for the caller to decode.
    out.stdoutData = QByteArray(r->stdout_data, static_cast<qsizetype>(r->stdout_len));
    out.stderrData = QByteArray(r->stderr_data, static_cast<qsizetype>(r->stderr_len));
    lib.command_result_free(r);
    return out;
}

// Runs work(library) on the pool; its result, or the ApiError it threw, comes
// back on the awaiting thread. The future is named: g++ 12 mishandles
// temporaries (lambdas, literals) built inside a co_await expression. Work
// without a result reports `true`, so the future still carries its error.
template <class Work> auto onPool(QThreadPool &pool, std::shared_ptr<RelayCoreLibrary> lib, Work work)
    -> QCoro::Task<std::invoke_result_t<Work &, const RelayCoreLibrary &>>
{
    if constexpr (std::is_void_v<std::invoke_result_t<Work &, const RelayCoreLibrary &>>) {
        // The job holds its own copies of lib and work, so the library stays loaded and the
        // captured arguments stay valid while it runs, whatever happens to the coroutine that
        // started it.
        auto future = QtConcurrent::run(&pool, [lib, work] {
            work(*lib);
            return true;
        });
        co_await future;
    } else {
        auto future = QtConcurrent::run(&pool, [lib, work] { return work(*lib); });
        co_return co_await future;
    }
}

// Hands what the engine reports during a call to the caller's thread, in
// order and ahead of the call's end; once the caller declines one, send()
// tells the engine to stop at its next. Made on the caller's thread.
template <class T> class CallerRelay
{
public:
    // The stop flag is shared: copies of the relay and calls already queued all see the same one.
    // It is atomic because the application's thread sets it while the engine's thread reads it.
    explicit CallerRelay(std::function<bool(T)> take)
        : m_take(std::move(take)), m_stop(std::make_shared<std::atomic<bool>>(false)),
          m_caller(QCoreApplication::instance())
    {}
    // On the engine's thread; false: stop.
    bool send(T value) const
    {
        // A decline is noticed here on a later report, which is how the engine learns of it.
        if (m_stop->load()) return false;
        // The call is queued, so true means handed over, not accepted. If reports 1, 2 and 3 are
        // queued when take() declines 1, the flag is set, the lambda drops 2 and 3 unseen, and the
        // next send() gives false.
        QMetaObject::invokeMethod(
            m_caller,
            [take = m_take, stop = m_stop, value = std::move(value)]() mutable {
                if (!stop->load() && !take(std::move(value))) stop->store(true);
            },
            Qt::QueuedConnection);
        return true;
    }

private:
    std::function<bool(T)> m_take;
    std::shared_ptr<std::atomic<bool>> m_stop;
    // The application object is the target, so take() runs on that object's thread and needs its
    // event loop to be running. The relay does not own it.
    QObject *m_caller;
};

LogLevel appLevel(rc_log_level level)
{
    switch (level) {
    case RC_LOG_DEBUG: return LogLevel::debug;
    case RC_LOG_INFO: return LogLevel::info;
    case RC_LOG_WARNING: return LogLevel::warning;
    case RC_LOG_ERROR: return LogLevel::error;
    }
    // A value outside the four named levels can still arrive through the C interface; it is logged
    // as info rather than lost.
    return LogLevel::info;
}

// Makes a full copy, so the result stays valid after the library frees or reuses its array. A
// count of 0 gives an empty list without touching the pointer.
QList<ApiFileEntry> entriesOf(const rc_file_entry *entries, size_t count)
{
    QList<ApiFileEntry> out;
    out.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i) {
        const rc_file_entry &e = entries[i];
        ApiFileEntry entry;
        // Remote names use remotename here and again when a path goes back to the engine. Keep
        // both directions on it: a different decoder in one place could produce a path that no
        // longer names the same remote file.
        entry.name = remotename::fromBytes(e.name);
        entry.path = remotename::fromBytes(e.path);
        entry.isDirectory = e.is_directory != 0;
        entry.size = e.size;
        // Without its flag the field stays unset, so a time of 0 with the flag is a real one, the
        // start of 1970, and not "unknown".
        if (e.has_modified) entry.modified = e.modified;
        if (e.has_permissions) entry.permissions = e.permissions;
        out.append(std::move(entry));
    }
    return out;
}

// Touched on the UI thread only.
std::weak_ptr<Logger> g_engineLogger;

// The engine calls this on its worker threads; the logger belongs to the UI
// thread, so the line travels there.
void forwardEngineLine(rc_log_level level, const char *message, void *)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no thread to carry the line to, so it is dropped.
    if (!app || !message) return;
    // The text is copied before the call is queued, because the lambda runs after this function
    // has returned and must not depend on the library's pointer.
    const QString text = QStringLiteral("[Engine] ") + QString::fromUtf8(message);
    QMetaObject::invokeMethod(
        app,
        [level, text] {
            // The weak pointer is locked only when the line arrives, so a line that outlives the
            // logger, or comes before one is set, is dropped.
            if (auto logger = g_engineLogger.lock()) logger->log(appLevel(level), text);
        },
        Qt::QueuedConnection);
}

} // namespace

RelayCoreEngine::RelayCoreEngine(std::shared_ptr<RelayCoreLibrary> library) : m_lib(std::move(library))
{
    // Transfers hold a thread for their whole length; listings and commands
    // must not queue behind them.
    m_pool.setMaxThreadCount(32);
    // In milliseconds: a thread idle for one minute ends, so a burst of transfers does not keep
    // its threads for good.
    m_pool.setExpiryTimeout(60000);
    // Libraries older than the log callback simply say nothing.
    if (m_lib->set_log_callback) m_lib->set_log_callback(&forwardEngineLine, nullptr);
}

// The target is one variable shared by the whole process, so a later call replaces the logger for
// every engine object. It has no lock and queued lines read it on the UI thread, so call this
// there. The logger is not kept alive by it.
void RelayCoreEngine::forwardLogTo(std::shared_ptr<Logger> logger) { g_engineLogger = logger; }

RelayCoreEngine::~RelayCoreEngine()
{
    // Waits without a time limit for the running jobs, since they still call into the library that
    // shutdown() closes next. Swapping the two would shut the library down underneath them.
    m_pool.waitForDone();
    m_lib->shutdown();
    // Removed after shutdown(), so lines reported while it runs can still be forwarded.
    if (m_lib->set_log_callback) m_lib->set_log_callback(nullptr, nullptr);
}

QCoro::Task<QList<ApiFileEntry>> RelayCoreEngine::listDirectory(ConnectionParams conn, QString path)
{
    return onPool(m_pool, m_lib, [conn, path](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        rc_file_list *list = nullptr;
        // The bytes from toBytes() are a temporary that lives until the end of this full
        // expression, which covers the whole blocking call. Storing only its constData() in a
        // variable beforehand would leave a dangling pointer.
        check(lib, lib.list_directory(&native.conn, remotename::toBytes(path).constData(), &list));
        QList<ApiFileEntry> entries;
        // No error and no list counts as an empty directory. The entries are copied before the
        // list is freed.
        if (list) {
            entries = entriesOf(list->entries, list->count);
            lib.file_list_free(list);
        }
        return entries;
    });
}

QCoro::Task<void> RelayCoreEngine::listDirectoryInBatches(ConnectionParams conn, QString path, ListingBatch onBatch)
{
    // This method is not a coroutine itself, so the relay is made at once on the calling thread;
    // the job captures a copy of it.
    const CallerRelay<QList<ApiFileEntry>> relay(std::move(onBatch));
    return onPool(m_pool, m_lib, [conn, path, relay](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        // Each batch is copied on the engine's thread before it is queued, so the engine's array
        // is not needed once the callback returns.
        std::function<bool(const rc_file_entry *, size_t)> forward = [&](const rc_file_entry *entries, size_t count) {
            return relay.send(entriesOf(entries, count));
        };
        // A C callback cannot carry captures, so the address of forward travels as the user
        // pointer and this lambda, which captures nothing, calls through it. forward lives in this
        // job's frame and is therefore valid only during the blocking call.
        auto trampoline = [](const rc_file_entry *entries, size_t count, void *user) -> int {
            // The meaning flips here: true from send() becomes 0, go on, and false becomes 1,
            // stop.
            return (*static_cast<std::function<bool(const rc_file_entry *, size_t)> *>(user))(entries, count) ? 0 : 1;
        };
        check(lib,
              lib.list_directory_batched(&native.conn, remotename::toBytes(path).constData(), trampoline, &forward));
    });
}

QCoro::Task<QString> RelayCoreEngine::getCurrentDirectory(ConnectionParams conn)
{
    return onPool(m_pool, m_lib, [conn](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        char *out = nullptr;
        check(lib, lib.get_current_directory(&native.conn, &out));
        // The string belongs to the library, so it is copied before string_free() releases it.
        const QString dir = remotename::fromBytes(out);
        lib.string_free(out);
        return dir;
    });
}

QCoro::Task<engine::ConnectionTestResult> RelayCoreEngine::testConnection(ConnectionParams conn)
{
    return onPool(m_pool, m_lib, [conn](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        rc_test_result *result = nullptr;
        check(lib, lib.test_connection(&native.conn, &result));
        // convert() also frees the result, so nothing is left to release here.
        return convert(lib, result);
    });
}

QCoro::Task<engine::ConnectionTestResult> RelayCoreEngine::testConnectionWithKey(QString host, quint16 port,
                                                                                 QString username, QString keyPath,
                                                                                 std::optional<QString> passphrase)
{
    return onPool(m_pool, m_lib, [host, port, username, keyPath, passphrase](const RelayCoreLibrary &lib) {
        const std::string h = host.toStdString(), u = username.toStdString(), k = keyPath.toStdString();
        // p is "" for an absent pass phrase as well; the call below passes null in that case and
        // "" only when an empty one was given.
        const std::string p = passphrase ? passphrase->toStdString() : std::string();
        rc_test_result *result = nullptr;
        check(lib, lib.test_connection_with_key(h.c_str(), port, u.c_str(), k.c_str(), passphrase ? p.c_str() : nullptr,
                                                &result));
        return convert(lib, result);
    });
}

// Runs directly on the caller's thread and names no connection: the setting is made on the library
// as a whole.
void RelayCoreEngine::setConnectionTimeout(quint32 seconds) { m_lib->set_connection_timeout(seconds); }

QCoro::Task<void> RelayCoreEngine::createDirectory(ConnectionParams conn, QString path)
{
    return onPool(m_pool, m_lib, [conn, path](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        // The library gives nothing back but its error, so check() decides the outcome: it returns
        // on success, or throws an ApiError that the future carries to the awaiting coroutine.
        check(lib, lib.create_directory(&native.conn, remotename::toBytes(path).constData()));
    });
}

QCoro::Task<void> RelayCoreEngine::deleteFile(ConnectionParams conn, QString path)
{
    return onPool(m_pool, m_lib, [conn, path](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        check(lib, lib.delete_file(&native.conn, remotename::toBytes(path).constData()));
    });
}

QCoro::Task<void> RelayCoreEngine::deleteDirectory(ConnectionParams conn, QString path)
{
    return onPool(m_pool, m_lib, [conn, path](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        check(lib, lib.delete_directory(&native.conn, remotename::toBytes(path).constData()));
    });
}

QCoro::Task<void> RelayCoreEngine::renameItem(ConnectionParams conn, QString oldPath, QString newPath)
{
    return onPool(m_pool, m_lib, [conn, oldPath, newPath](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        // Both names are remote, so both go through remotename; the two temporaries last until the
        // call has returned.
        check(lib, lib.rename_item(&native.conn, remotename::toBytes(oldPath).constData(),
                                   remotename::toBytes(newPath).constData()));
    });
}

QCoro::Task<std::uint64_t> RelayCoreEngine::uploadFile(ConnectionParams conn, QString localPath, QString remotePath)
{
    return onPool(m_pool, m_lib, [conn, localPath, remotePath](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        uint64_t bytes = 0;
        // The two paths are encoded differently: the local one as UTF-8, the remote one by
        // remotename. Mixing them up would still compile, as both end up as const char pointers.
        check(lib, lib.upload_file(&native.conn, localPath.toUtf8().constData(),
                                   remotename::toBytes(remotePath).constData(), &bytes));
        return static_cast<std::uint64_t>(bytes);
    });
}

QCoro::Task<std::uint64_t> RelayCoreEngine::downloadFile(ConnectionParams conn, QString remotePath, QString localPath)
{
    return onPool(m_pool, m_lib, [conn, remotePath, localPath](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        uint64_t bytes = 0;
        // The source comes first here too, so the remote path precedes the local one, the reverse
        // of uploadFile().
        check(lib, lib.download_file(&native.conn, remotename::toBytes(remotePath).constData(),
                                     localPath.toUtf8().constData(), &bytes));
        return static_cast<std::uint64_t>(bytes);
    });
}

QCoro::Task<std::uint64_t> RelayCoreEngine::uploadFileTracked(ConnectionParams conn, QString localPath,
                                                              QString remotePath, std::uint64_t offset,
                                                              QString transferId)
{
    return onPool(m_pool, m_lib, [conn, localPath, remotePath, offset, transferId](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        uint64_t bytes = 0;
        // The offset is passed on unchanged. The job blocks its pool thread until the transfer
        // ends; meanwhile getTransferProgress() can be asked with the same transferId.
        check(lib, lib.upload_file_tracked(&native.conn, localPath.toUtf8().constData(),
                                           remotename::toBytes(remotePath).constData(), offset,
                                           transferId.toUtf8().constData(), &bytes));
        return static_cast<std::uint64_t>(bytes);
    });
}

QCoro::Task<std::uint64_t> RelayCoreEngine::downloadFileTracked(ConnectionParams conn, QString remotePath,
                                                                QString localPath, std::uint64_t offset,
                                                                QString transferId)
{
    return onPool(m_pool, m_lib, [conn, remotePath, localPath, offset, transferId](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        uint64_t bytes = 0;
        // Same arrangement as the tracked upload with the paths exchanged; the byte count comes
        // from the library and is not adjusted by the offset here.
        check(lib, lib.download_file_tracked(&native.conn, remotename::toBytes(remotePath).constData(),
                                             localPath.toUtf8().constData(), offset, transferId.toUtf8().constData(),
                                             &bytes));
        return static_cast<std::uint64_t>(bytes);
    });
}

namespace {

// One many-files call on the pool; each file's outcome travels to the
// caller's thread as it ends, and a declined one stops the engine at the next.
QCoro::Task<void> transferFiles(QThreadPool &pool, std::shared_ptr<RelayCoreLibrary> lib, bool upload,
                                ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                TransferEngine::FileDone onDone)
{
    // Made before the job starts, while still on the calling thread. The job then takes its own
    // copy, so the relay may leave this scope while files are still moving.
    const CallerRelay<FileTransferOutcome> relay(std::move(onDone));
    return onPool(pool, std::move(lib), [upload, conn, items, transferId, relay](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        std::vector<std::string> locals, remotes;
        std::vector<rc_transfer_item> nativeItems;
        locals.reserve(size_t(items.size()));
        remotes.reserve(size_t(items.size()));
        for (const FileTransferItem &f : items) {
            locals.push_back(f.localPath.toStdString());
            remotes.push_back(remotename::toBytes(f.remotePath).toStdString());
        }
        // Pointers are taken only after both vectors are full. A short std::string may keep its
        // characters inside the object itself, so a vector that grew afterwards would move them
        // and leave earlier pointers dangling.
        for (size_t i = 0; i < locals.size(); ++i) nativeItems.push_back({locals[i].c_str(), remotes[i].c_str()});
        std::function<bool(const rc_file_result *)> forward = [&](const rc_file_result *r) {
            FileTransferOutcome outcome;
            // The position in items as handed in, so 2 means the third file; the native list is
            // built in the same order.
            outcome.index = qsizetype(r->index);
            outcome.bytes = r->bytes;
            // A failed file is reported as data, not through check(), which would free the error
            // and throw across the library's callback. The error is only read here and is not
            // released.
            if (r->error) {
                outcome.errorCode = fromNative(r->error->code);
                outcome.errorMessage = fromNative(r->error->message);
            }
            return relay.send(outcome);
        };
        // Same bridge as in listDirectoryInBatches(): user is the address of forward, and the
        // result is 0 to go on or 1 to stop.
        auto trampoline = [](const rc_file_result *r, void *user) -> int {
            return (*static_cast<std::function<bool(const rc_file_result *)> *>(user))(r) ? 0 : 1;
        };
        const std::string id = transferId.toStdString();
        // Both directions share one signature, so only the function pointer differs and the rest
        // of the job serves uploads and downloads alike.
        auto call = upload ? lib.upload_files : lib.download_files;
        // An empty transferId goes over as null. An exception here concerns the call as a whole;
        // failures of single files have travelled through forward.
        check(lib, call(&native.conn, nativeItems.data(), nativeItems.size(), id.empty() ? nullptr : id.c_str(),
                        trampoline, &forward));
    });
}

} // namespace

QCoro::Task<void> RelayCoreEngine::uploadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                               FileDone onDone)
{
    // The flag picks the direction: true uploads, and downloadFiles() passes false.
    return transferFiles(m_pool, m_lib, true, std::move(conn), std::move(items), std::move(transferId),
                         std::move(onDone));
}

QCoro::Task<void> RelayCoreEngine::downloadFiles(ConnectionParams conn, QList<FileTransferItem> items,
                                                 QString transferId, FileDone onDone)
{
    return transferFiles(m_pool, m_lib, false, std::move(conn), std::move(items), std::move(transferId),
                         std::move(onDone));
}

QCoro::Task<std::optional<std::uint64_t>> RelayCoreEngine::getRemoteFileSize(ConnectionParams conn, QString path)
{
    return onPool(m_pool, m_lib, [conn, path](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        int exists = 0;
        uint64_t size = 0;
        check(lib, lib.get_remote_file_size(&native.conn, remotename::toBytes(path).constData(), &exists, &size));
        // exists keeps a missing file apart from an empty one: exists 1 with size 0 gives 0, while
        // exists 0 gives no value and the size is ignored.
        return exists ? std::optional<std::uint64_t>(size) : std::nullopt;
    });
}

// Answers on the caller's thread, so it does not wait for a free pool thread even when transfers
// hold them all. No value means the library reported no progress for this id.
std::optional<TransferProgress> RelayCoreEngine::getTransferProgress(QString transferId)
{
    uint64_t transferred = 0, total = 0;
    if (!m_lib->get_transfer_progress(transferId.toUtf8().constData(), &transferred, &total)) return std::nullopt;
    return TransferProgress{transferred, total};
}

bool RelayCoreEngine::isExtractSupported(QString protocol)
{
    return m_lib->is_extract_supported(protocol.toUtf8().constData()) != 0;
}

QCoro::Task<ExtractResult> RelayCoreEngine::extractArchive(ConnectionParams conn, QString archivePath,
                                                           std::optional<QString> destination)
{
    return onPool(m_pool, m_lib, [conn, archivePath, destination](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        // dest is empty both for no destination and for an empty one, so the optional decides
        // below whether the library gets null or "".
        const QByteArray dest = destination ? remotename::toBytes(*destination) : QByteArray();
        rc_extract_result *result = nullptr;
        check(lib, lib.extract_archive(&native.conn, remotename::toBytes(archivePath).constData(),
                                       destination ? dest.constData() : nullptr, &result));
        ExtractResult out;
        // A null result leaves the defaults, which read as a failure without a message.
        if (result) {
            out.success = result->success != 0;
            out.message = fromNative(result->message);
            out.output = fromNative(result->output);
            lib.extract_result_free(result);
        }
        return out;
    });
}

QCoro::Task<SshCommandResult> RelayCoreEngine::executeSshCommand(ConnectionParams conn, QString command)
{
    return onPool(m_pool, m_lib, [conn, command](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        rc_command_result *result = nullptr;
        // The exit code is passed on as it is, so a caller that needs success must look at it;
        // only an error reported by the library itself throws.
        check(lib, lib.execute_ssh_command(&native.conn, command.toUtf8().constData(), &result));
        return convert(lib, result);
    });
}

QCoro::Task<SshCommandResult> RelayCoreEngine::executeSshScript(ConnectionParams conn, QString script, QStringList args)
{
    return onPool(m_pool, m_lib, [conn, script, args](const RelayCoreLibrary &lib) {
        NativeConnection native(conn);
        const QByteArray text = script.toUtf8();
        // The arguments exist in two layers: values owns the UTF-8 bytes and argv points into
        // them. values is complete before the pointers are taken and must live until the call
        // returns.
        std::vector<QByteArray> values;
        values.reserve(static_cast<size_t>(args.size()));
        for (const QString &a : args) values.push_back(a.toUtf8());
        std::vector<const char *> argv;
        argv.reserve(values.size());
        for (const QByteArray &v : values) argv.push_back(v.constData());
        rc_command_result *result = nullptr;
        // argv has no closing null entry; its length is passed instead, so the arguments "a" and
        // "b" give a count of 2.
        check(lib, lib.execute_ssh_script(&native.conn, text.constData(), argv.data(), argv.size(), &result));
        return convert(lib, result);
    });
}

QCoro::Task<void> RelayCoreEngine::trustHost(QString host, quint16 port, QString kind, QString fingerprint)
{
    return onPool(m_pool, m_lib, [host, port, kind, fingerprint](const RelayCoreLibrary &lib) {
        // Host, kind and fingerprint are converted inside the call expression, so their bytes last
        // exactly as long as the call needs them.
        check(lib, lib.trust_host(host.toUtf8().constData(), port, kind.toUtf8().constData(),
                                  fingerprint.toUtf8().constData()));
    });
}

QCoro::Task<void> RelayCoreEngine::forgetTrustedHost(QString host, quint16 port, QString kind)
{
    return onPool(m_pool, m_lib, [host, port, kind](const RelayCoreLibrary &lib) {
        check(lib, lib.forget_trusted_host(host.toUtf8().constData(), port, kind.toUtf8().constData()));
    });
}

QCoro::Task<void> RelayCoreEngine::clearTrustedHosts()
{
    return onPool(m_pool, m_lib, [](const RelayCoreLibrary &lib) { check(lib, lib.clear_trusted_hosts()); });
}

QCoro::Task<quint32> RelayCoreEngine::loadTrustedHosts(QList<TrustedHostEntry> hosts)
{
    return onPool(m_pool, m_lib, [hosts](const RelayCoreLibrary &lib) {
        std::vector<QByteArray> texts;
        // Each host adds three texts, so 2 hosts reserve room for 6.
        texts.reserve(static_cast<size_t>(hosts.size()) * 3);
        std::vector<rc_trusted_host> native;
        native.reserve(static_cast<size_t>(hosts.size()));
        for (const TrustedHostEntry &h : hosts) {
            texts.push_back(h.host.toUtf8());
            const char *host = texts.back().constData();
            texts.push_back(h.kind.toUtf8());
            const char *kind = texts.back().constData();
            texts.push_back(h.fingerprint.toUtf8());
            const char *fingerprint = texts.back().constData();
            // The record holds bare pointers into texts, so texts must stay alive and its entries
            // unchanged until load_trusted_hosts() returns.
            native.push_back(rc_trusted_host{host, h.port, kind, fingerprint});
        }
        // Stays 0 unless the library writes a count, which may be lower than the number of hosts
        // passed in.
        uint32_t taken = 0;
        check(lib, lib.load_trusted_hosts(native.data(), native.size(), &taken));
        return static_cast<quint32>(taken);
    });
}
