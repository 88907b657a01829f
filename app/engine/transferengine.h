#pragma once
// The transfer engine as the application sees it: one call per engine
// operation, each carrying the full connection parameters. Asynchronous calls
// run off the UI thread and complete on it; failures are thrown as ApiError.
// RelayCoreEngine implements it over the loaded library; tests use fakes.
#include "apierror.h"
#include "enginerecords.h"

#include <QCoroTask>
#include <QStringList>
#include <functional>

class TransferEngine
{
public:
    virtual ~TransferEngine() = default;

    virtual QCoro::Task<QList<ApiFileEntry>> listDirectory(ConnectionParams conn, QString path) = 0;
    // Takes a part of a listing under way; returning false stops the listing.
    using ListingBatch = std::function<bool(QList<ApiFileEntry>)>;
    // The listing handed over in batches as the engine reads it, in the
    // server's order, so a large folder can show before its end is read.
    // onBatch runs on the caller's thread, at least once on success and never
    // after the task completed. Engines that read in one piece hand over one.
    virtual QCoro::Task<void> listDirectoryInBatches(ConnectionParams conn, QString path, ListingBatch onBatch)
    {
        QCoro::Task<QList<ApiFileEntry>> listing = listDirectory(std::move(conn), std::move(path));
        QList<ApiFileEntry> entries = co_await std::move(listing);
        onBatch(std::move(entries));
    }
    virtual QCoro::Task<QString> getCurrentDirectory(ConnectionParams conn) = 0;
    virtual QCoro::Task<engine::ConnectionTestResult> testConnection(ConnectionParams conn) = 0;
    virtual QCoro::Task<engine::ConnectionTestResult> testConnectionWithKey(QString host, quint16 port,
                                                                            QString username, QString keyPath,
                                                                            std::optional<QString> passphrase) = 0;
    // Returns at once.
    virtual void setConnectionTimeout(quint32 seconds) = 0;

    virtual QCoro::Task<void> createDirectory(ConnectionParams conn, QString path) = 0;
    virtual QCoro::Task<void> deleteFile(ConnectionParams conn, QString path) = 0;
    // Empty directories only: one with entries fails with code NOT_EMPTY.
    virtual QCoro::Task<void> deleteDirectory(ConnectionParams conn, QString path) = 0;
    virtual QCoro::Task<void> renameItem(ConnectionParams conn, QString oldPath, QString newPath) = 0;

    virtual QCoro::Task<std::uint64_t> uploadFile(ConnectionParams conn, QString localPath, QString remotePath) = 0;
    virtual QCoro::Task<std::uint64_t> downloadFile(ConnectionParams conn, QString remotePath, QString localPath) = 0;
    virtual QCoro::Task<std::uint64_t> uploadFileTracked(ConnectionParams conn, QString localPath, QString remotePath,
                                                         std::uint64_t offset, QString transferId) = 0;
    virtual QCoro::Task<std::uint64_t> downloadFileTracked(ConnectionParams conn, QString remotePath, QString localPath,
                                                           std::uint64_t offset, QString transferId) = 0;
    // Many whole files in one call (one session, requests pipelined across
    // files), each replacing its target; a download lands under its name only
    // when complete. onDone runs on the caller's thread once per file as it
    // ends, never after the task completed; returning false stops before the
    // files not begun. One file's failure is reported there and the call goes
    // on; the task fails only when nothing more can be moved (login, trust,
    // the connection). Progress of the whole call under transferId.
    using FileDone = std::function<bool(const FileTransferOutcome &)>;
    // True when those calls pipeline across files. Without, they move the
    // files one call each, which gains nothing over separate transfers.
    virtual bool movesManyFilesAtOnce() const { return false; }
    virtual QCoro::Task<void> uploadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                          FileDone onDone);
    virtual QCoro::Task<void> downloadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                            FileDone onDone);
    virtual QCoro::Task<std::optional<std::uint64_t>> getRemoteFileSize(ConnectionParams conn, QString path) = 0;
    // Returns at once.
    virtual std::optional<TransferProgress> getTransferProgress(QString transferId) = 0;
    // Returns at once.
    virtual bool isExtractSupported(QString protocol) = 0;
    virtual QCoro::Task<ExtractResult> extractArchive(ConnectionParams conn, QString archivePath,
                                                      std::optional<QString> destination) = 0;
    // The protocol of `conn` is ignored: commands always run over SSH. The
    // server's login shell parses `command`: only for text the user typed.
    virtual QCoro::Task<SshCommandResult> executeSshCommand(ConnectionParams conn, QString command) = 0;
    // Every command built from data (paths, names, modes) goes this way: a
    // POSIX sh script that reads the values as "$1", "$2", ... The server's
    // login shell (which may be fish or tcsh) never parses a value. Like
    // executeSshCommand, the protocol of `conn` is ignored.
    virtual QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams conn, QString script, QStringList args) = 0;

    virtual QCoro::Task<void> trustHost(QString host, quint16 port, QString kind, QString fingerprint) = 0;
    virtual QCoro::Task<void> forgetTrustedHost(QString host, quint16 port, QString kind) = 0;
    virtual QCoro::Task<void> clearTrustedHosts() = 0;
    // Replaces the engine's set; gives how many entries it took.
    virtual QCoro::Task<quint32> loadTrustedHosts(QList<TrustedHostEntry> hosts) = 0;
};

// The engine of the run: RelayCoreEngine when the library loaded, otherwise an
// engine whose every call fails at once with NOT_INITIALIZED. Start-up sets it.
