/*
 * Carries out the browser's file actions by passing each one to the transfer engine, logging
 * around the call and translating what comes back. Engine entries pass through itemsOf and
 * _convertApiFileEntry to become browser items, whole or batch by batch, while listEntries hands
 * them on raw. Failures take one of two routes: some operations log them and answer false or "/",
 * the others let the exception reach the caller. Each coroutine reads params() before it asks for
 * the engine, so without an open server it ends before any engine call.
 */
#include "fileoperationsservice.h"

#include "base/logging/logger.h"
#include "core/servers/notconnectederror.h"
#include "core/servers/serversession.h"
#include "engine/apierror.h"
#include "engine/transferengine.h"

#include <QHash>
#include <limits>

namespace {

// The largest qint64, 9223372036854775807, kept in the unsigned type so that std::min compares two
// values of the same type.
constexpr std::uint64_t maxSigned = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());

// The limit is applied before the cast, because a count of 2^63 or more would otherwise come out
// negative. For example 5 stays 5, while 2^63 becomes 9223372036854775807.
qint64 clampToSigned(std::uint64_t value) { return static_cast<qint64>(std::min(value, maxSigned)); }

QString boolText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// The browser's items of a listing, each entry logged.
QList<FileItemModel> itemsOf(Logger &logger, const QList<ApiFileEntry> &entries)
{
    QList<FileItemModel> items;
    items.reserve(entries.size());
    for (const ApiFileEntry &e : entries) {
        // Logs the engine's own values before conversion, so the size here is neither clamped nor
        // dropped for a directory.
        logger.d(QStringLiteral("  Entry: ") + e.name + QStringLiteral(" (isDir: ") + boolText(e.isDirectory) +
                 QStringLiteral(", size: ") + QString::number(e.size) + QLatin1Char(')'));
        items.append(FileOperationsService::_convertApiFileEntry(e));
    }
    return items;
}

// The pointer form of dynamic_cast gives null for other exception types instead of throwing, so
// they fall through to what(), read as UTF-8.
QString errorText(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&e)) return api->text();
    return QString::fromUtf8(e.what());
}

// How a failed listing names its error in the log.
QString listingErrorText(const std::exception &e)
{
    // Puts the code in front of the message, as in "[ALREADY_EXISTS] ..." for an ApiError with
    // that code.
    if (const auto *api = dynamic_cast<const ApiError *>(&e))
        return QLatin1Char('[') + api->code() + QStringLiteral("] ") + api->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// Only stores its collaborators; the engine is asked for through m_engine() inside each operation,
// not here.
FileOperationsService::FileOperationsService(std::shared_ptr<Logger> logger, std::shared_ptr<ServerSession> session,
                                             Lazy<TransferEngine> engine)
    : m_logger(std::move(logger)), m_session(std::move(session)), m_engine(std::move(engine))
{}

// Returns a copy, which each coroutine keeps in its own frame. A change of server while an
// operation is suspended therefore cannot alter that operation's parameters. Throws when no server
// is open.
ConnectionParams FileOperationsService::params() const { return m_session->params(); }

// Owner, group and symlinkTarget are not filled in here and stay empty.
FileItemModel FileOperationsService::_convertApiFileEntry(const ApiFileEntry &entry)
{
    FileItemModel item;
    item.name = entry.name;
    item.path = entry.path;
    // Yields directory or file, never symlink or unknown: whatever the engine does not mark as a
    // directory counts as a file.
    item.type = entry.isDirectory ? FileItemType::directory : FileItemType::file;
    // A directory keeps an empty size, which is distinct from a file of 0 bytes.
    if (!entry.isDirectory) item.size = clampToSigned(entry.size);
    // The engine's value counts seconds since 1970 in UTC and is shown in local time. A value of 0
    // that is present still gives a date; only an absent one leaves the field empty.
    if (entry.modified) item.modifiedAt = QDateTime::fromSecsSinceEpoch(*entry.modified, Qt::LocalTime);
    // The mask removes file type and set-id bits before the cast: 0100644 & 0777 is 0644, which
    // reads as rw-r--r--.
    if (entry.permissions) item.permissions = FilePermissions::fromOctal(static_cast<int>(*entry.permissions & 0777));
    if (!entry.isDirectory) item.mimeType = _guessMimeType(entry.name);
    item.isHidden = entry.name.startsWith(QLatin1Char('.'));
    return item;
}

std::optional<QString> FileOperationsService::_guessMimeType(const QString &name) { return mimeTypeOfFileName(name); }

// The arguments mean a minimum width of 3, base 8 and zero as fill. So 420 gives "644", 7 gives
// "007", and 2541 gives "4755" because the width never cuts digits.
QString FileOperationsService::octalMode(int mode) { return QStringLiteral("%1").arg(mode, 3, 8, QLatin1Char('0')); }

// "--": a path starting with "-" is a path, not an option.
const QString FileOperationsService::chmodScript = QStringLiteral("chmod -- \"$1\" \"$2\"");

// The path is taken by value, here and in the other coroutines, so that it lives in the
// coroutine's frame and survives suspension after the caller's string is gone.
QCoro::Task<QList<FileItemModel>> FileOperationsService::listDirectory(QString path)
{
    m_logger->d(QStringLiteral("Listing directory: ") + path);
    try {
        const ConnectionParams conn = params();
        // The engine pointer returned by m_engine() is a temporary of this full expression, so it
        // stays alive until the awaited call has finished.
        const QList<ApiFileEntry> entries = co_await m_engine()->listDirectory(conn, path);
        m_logger->i(QStringLiteral("Received ") + QString::number(entries.size()) +
                    QStringLiteral(" entries from server for path: ") + path);
        co_return itemsOf(*m_logger, entries);
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Failed to list directory: ") + listingErrorText(e));
        // A bare throw passes on the original exception, so a caller can still catch an ApiError
        // although it was caught here as std::exception.
        throw;
    }
}

QCoro::Task<void> FileOperationsService::listDirectoryInBatches(QString path,
                                                                std::function<bool(QList<FileItemModel>)> onBatch)
{
    m_logger->d(QStringLiteral("Listing directory: ") + path);
    // The counter is on the heap and shared with the callback, which stays valid however long the
    // engine holds on to it.
    auto received = std::make_shared<qsizetype>(0);
    try {
        const ConnectionParams conn = params();
        // Named so that the engine outlives the task started from it, which is awaited in a later
        // statement.
        const std::shared_ptr<TransferEngine> engine = m_engine();
        // The callback captures the logger and not this. It counts a batch before handing it over,
        // so the batch at which onBatch answers false is included: batches of 200 and 50 make 250.
        // The answer of onBatch goes back to the engine unchanged.
        QCoro::Task<void> listing =
            engine->listDirectoryInBatches(conn, path, [logger = m_logger, onBatch, received](QList<ApiFileEntry> entries) {
                *received += entries.size();
                return onBatch(itemsOf(*logger, entries));
            });
        co_await std::move(listing);
        m_logger->i(QStringLiteral("Received ") + QString::number(*received) +
                    QStringLiteral(" entries from server for path: ") + path);
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Failed to list directory: ") + listingErrorText(e));
        throw;
    }
}

// Skips _convertApiFileEntry on purpose, since that conversion masks off the link type a tree walk
// needs to see. Failures are not logged here.
QCoro::Task<QList<ApiFileEntry>> FileOperationsService::listEntries(QString path)
{
    m_logger->d(QStringLiteral("Listing directory: ") + path);
    const ConnectionParams conn = params();
    const std::shared_ptr<TransferEngine> engine = m_engine();
    auto listing = engine->listDirectory(conn, path);
    co_return co_await std::move(listing);
}

QCoro::Task<void> FileOperationsService::deleteEntry(QString path, bool isDirectory)
{
    m_logger->i(QStringLiteral("FileOpsService: Deleting: ") + path + QStringLiteral(" (isDirectory: ") +
                boolText(isDirectory) + QLatin1Char(')'));
    const ConnectionParams conn = params();
    const std::shared_ptr<TransferEngine> engine = m_engine();
    // The caller's flag alone picks the engine call; the type of the remote entry is not looked
    // up.
    if (isDirectory) {
        auto removal = engine->deleteDirectory(conn, path);
        co_await std::move(removal);
    } else {
        auto removal = engine->deleteFile(conn, path);
        co_await std::move(removal);
    }
}

QCoro::Task<void> FileOperationsService::ensureDirectory(QString path)
{
    m_logger->i(QStringLiteral("Creating directory: ") + path);
    const ConnectionParams conn = params();
    const std::shared_ptr<TransferEngine> engine = m_engine();
    try {
        auto creation = engine->createDirectory(conn, path);
        co_await std::move(creation);
    } catch (const ApiError &e) {
        // The error code alone decides: ALREADY_EXISTS ends the task normally, which lets a tree
        // walk create the same folder twice, and every other code goes on to the caller.
        if (e.code() != QLatin1String("ALREADY_EXISTS")) throw;
    }
}

QCoro::Task<QString> FileOperationsService::getCurrentDirectory()
{
    try {
        // Read inside the try block, so a missing server also ends in "/" and not in an exception.
        const ConnectionParams conn = params();
        co_return co_await m_engine()->getCurrentDirectory(conn);
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        co_return QStringLiteral("/");
    }
}

// Every std::exception becomes false, ALREADY_EXISTS included; use ensureDirectory where an
// existing folder is acceptable.
QCoro::Task<bool> FileOperationsService::createDirectory(QString path)
{
    m_logger->i(QStringLiteral("Creating directory: ") + path);
    try {
        const ConnectionParams conn = params();
        co_await m_engine()->createDirectory(conn, path);
        co_return true;
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        co_return false;
    }
}

// The same engine calls as deleteEntry, but the reason for a failure goes only to the log and the
// caller learns just false.
QCoro::Task<bool> FileOperationsService::deleteItem(QString path, bool isDirectory)
{
    m_logger->i(QStringLiteral("FileOpsService: Deleting: ") + path + QStringLiteral(" (isDirectory: ") +
                boolText(isDirectory) + QLatin1Char(')'));
    try {
        const ConnectionParams conn = params();
        const std::shared_ptr<TransferEngine> engine = m_engine();
        if (isDirectory)
            co_await engine->deleteDirectory(conn, path);
        else
            co_await engine->deleteFile(conn, path);
        co_return true;
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("FileOpsService: Failed to delete - error: ") + errorText(e));
        co_return false;
    }
}

// Both paths go to the engine as given; nothing here checks whether newPath is already taken.
QCoro::Task<bool> FileOperationsService::rename(QString oldPath, QString newPath)
{
    m_logger->i(QStringLiteral("Renaming: ") + oldPath + QStringLiteral(" -> ") + newPath);
    try {
        const ConnectionParams conn = params();
        co_await m_engine()->renameItem(conn, oldPath, newPath);
        co_return true;
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        co_return false;
    }
}

// Takes the local path first, whereas downloadFile takes the remote path first. Both are plain
// strings, so the compiler does not notice a swap.
QCoro::Task<qint64> FileOperationsService::uploadFile(QString localPath, QString remotePath)
{
    m_logger->i(QStringLiteral("Uploading: ") + localPath + QStringLiteral(" -> ") + remotePath);
    try {
        const ConnectionParams conn = params();
        co_return clampToSigned(co_await m_engine()->uploadFile(conn, localPath, remotePath));
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        throw;
    }
}

// Logs a failure and rethrows it, so the returned number always stands for a completed transfer.
QCoro::Task<qint64> FileOperationsService::downloadFile(QString remotePath, QString localPath)
{
    m_logger->i(QStringLiteral("Downloading: ") + remotePath + QStringLiteral(" -> ") + localPath);
    try {
        const ConnectionParams conn = params();
        co_return clampToSigned(co_await m_engine()->downloadFile(conn, remotePath, localPath));
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        throw;
    }
}

QCoro::Task<ExtractResult> FileOperationsService::extractArchive(QString archivePath, QString destinationPath)
{
    m_logger->i(QStringLiteral("Extracting archive: ") + archivePath + QStringLiteral(" to ") + destinationPath);
    try {
        const ConnectionParams conn = params();
        const ExtractResult result = co_await m_engine()->extractArchive(conn, archivePath, destinationPath);
        // Reached only when the engine call returned without throwing.
        m_logger->i(QStringLiteral("Archive extracted: ") + result.message);
        co_return result;
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        throw;
    }
}

// Not a coroutine: it answers at once, and throws when no server is open because params() does.
bool FileOperationsService::isExtractSupported() { return m_engine()->isExtractSupported(params().protocol); }

// The protocol is lower-cased first, so "SFTP" and "sftp" both match. Throws without an open
// server.
bool FileOperationsService::isChmodSupported() { return params().protocol.toLower() == QLatin1String("sftp"); }

QCoro::Task<bool> FileOperationsService::chmod(QString path, int mode)
{
    m_logger->i(QStringLiteral("Chmod: ") + path + QStringLiteral(" to ") + octalMode(mode));
    const ConnectionParams conn = params(); // not caught: fails with "not connected"
    // Tested before the mode and before the engine is asked for, so no shell command is attempted
    // over another protocol.
    if (conn.protocol.toLower() != QLatin1String("sftp")) {
        m_logger->w(QStringLiteral("chmod is only supported over SFTP"));
        co_return false;
    }
    // Only permission bits: anything else would not be a mode chmod understands.
    if (mode < 0 || mode > 07777) {
        // The upper limit 07777 is 4095, the nine permission bits plus set-id and sticky bits. So
        // 0 passes and becomes "000", while 4096 is refused.
        m_logger->w(QStringLiteral("chmod refused: mode out of range: ") + QString::number(mode));
        co_return false;
    }
    try {
        // The order is fixed by chmodScript: the mode is $1 and the path is $2. Mode 420 on "/a b"
        // gives the values "644" and "/a b", and the quotes in the script keep the space from
        // splitting the path.
        const QStringList values{octalMode(mode), path};
        const SshCommandResult result = co_await m_engine()->executeSshScript(conn, chmodScript, values);
        // A command that ran but failed raises no exception; it shows in the exit code, and its
        // reason is in the error output.
        if (result.exitCode != 0) {
            m_logger->e(QStringLiteral("chmod failed: ") + QString::fromUtf8(result.stderrData));
            co_return false;
        }
        co_return true;
    } catch (const std::exception &e) {
        m_logger->e(errorText(e));
        co_return false;
    }
}
