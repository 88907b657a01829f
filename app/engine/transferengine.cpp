/*
 * Supplies the fallback for engines that have no call for many files: both base methods run the
 * same loop, which differs only in the function that moves one file. The transfer ID is left
 * unnamed and isn't passed on, so these versions record no progress under it. An empty list
 * completes without calling onDone.
 */
#include "transferengine.h"

#include "unavailableengine.h"

namespace {

// Failures after which no further file could get through either.
bool endsTheCall(const QString &code)
{
    // Codes are compared exactly, and one that isn't listed counts as the failure of a single
    // file.
    static const QStringList codes{QStringLiteral("HOST_KEY_UNKNOWN"), QStringLiteral("HOST_KEY_MISMATCH"),
                                   QStringLiteral("CERT_UNTRUSTED"),   QStringLiteral("CERT_MISMATCH"),
                                   QStringLiteral("AUTH_FAILED"),      QStringLiteral("CONNECTION_FAILED"),
                                   QStringLiteral("NOT_INITIALIZED")};
    return codes.contains(code);
}

// Engines without a many-files call move the files one call each.
QCoro::Task<void> oneByOne(QList<FileTransferItem> items, TransferEngine::FileDone onDone,
                           std::function<QCoro::Task<std::uint64_t>(const FileTransferItem &)> move)
{
    // With three files where the second fails, onDone sees indexes 0, 1 and 2, the middle one
    // carrying the error. If that failure is AUTH_FAILED, onDone sees only index 0 and the task
    // throws.
    for (qsizetype i = 0; i < items.size(); ++i) {
        FileTransferOutcome outcome;
        outcome.index = i;
        try {
            QCoro::Task<std::uint64_t> one = move(items[i]);
            outcome.bytes = co_await std::move(one);
        } catch (const ApiError &e) {
            if (endsTheCall(e.code())) throw;
            outcome.errorCode = e.code();
            outcome.errorMessage = e.message();
        }
        // A false answer ends the loop without an error, so the task completes normally.
        if (!onDone(outcome)) co_return;
    }
}

} // namespace

QCoro::Task<void> TransferEngine::uploadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString,
                                              FileDone onDone)
{
    // conn is copied into the lambda, but this is a plain pointer: the engine must outlive the
    // task.
    return oneByOne(std::move(items), std::move(onDone),
                    [this, conn](const FileTransferItem &f) { return uploadFile(conn, f.localPath, f.remotePath); });
}

QCoro::Task<void> TransferEngine::downloadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString,
                                                FileDone onDone)
{
    return oneByOne(std::move(items), std::move(onDone),
                    [this, conn](const FileTransferItem &f) { return downloadFile(conn, f.remotePath, f.localPath); });
}
