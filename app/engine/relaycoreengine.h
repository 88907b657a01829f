/*
 * Carries the TransferEngine operations over to the functions of one RelayCoreLibrary. The object
 * holds two things: shared ownership of the library's function table, and the thread pool for
 * calls that would block. Operations declared as QCoro::Task deliver their result or ApiError when
 * awaited, while the few with a plain return type answer the caller directly. Arguments are taken
 * by value, so a call under way doesn't depend on the caller's own strings and lists staying
 * alive.
 */
#pragma once
// TransferEngine over a loaded relaycore library. Blocking engine calls run
// on a thread pool of their own; results and ApiErrors come back on the
// caller's thread through the awaited future. The engine's diagnostic lines
// (when the library offers them) go to the logger given to forwardLogTo().
#include "base/logging/logger.h"
#include "relaycorelibrary.h"
#include "transferengine.h"

#include <QThreadPool>

class RelayCoreEngine : public TransferEngine
{
public:
    // RelayCoreLibrary::load gives null on failure, and a null pointer has no functions to call,
    // so check its result before building an engine from it.
    explicit RelayCoreEngine(std::shared_ptr<RelayCoreLibrary> library);
    ~RelayCoreEngine() override;

    // Where every engine's lines go, as "[Engine] ..." on the UI thread, at
    // the engine's level. Unset or gone: dropped. UI thread only.
    static void forwardLogTo(std::shared_ptr<Logger> logger);

    QCoro::Task<QList<ApiFileEntry>> listDirectory(ConnectionParams conn, QString path) override;
    // Replaces the base version, which waits for the whole listing and then calls onBatch once.
    QCoro::Task<void> listDirectoryInBatches(ConnectionParams conn, QString path, ListingBatch onBatch) override;
    QCoro::Task<QString> getCurrentDirectory(ConnectionParams conn) override;
    QCoro::Task<engine::ConnectionTestResult> testConnection(ConnectionParams conn) override;
    QCoro::Task<engine::ConnectionTestResult> testConnectionWithKey(QString host, quint16 port, QString username,
                                                                    QString keyPath,
                                                                    std::optional<QString> passphrase) override;
    void setConnectionTimeout(quint32 seconds) override;
    QCoro::Task<void> createDirectory(ConnectionParams conn, QString path) override;
    QCoro::Task<void> deleteFile(ConnectionParams conn, QString path) override;
    QCoro::Task<void> deleteDirectory(ConnectionParams conn, QString path) override;
    QCoro::Task<void> renameItem(ConnectionParams conn, QString oldPath, QString newPath) override;
    QCoro::Task<std::uint64_t> uploadFile(ConnectionParams conn, QString localPath, QString remotePath) override;
    QCoro::Task<std::uint64_t> downloadFile(ConnectionParams conn, QString remotePath, QString localPath) override;
    QCoro::Task<std::uint64_t> uploadFileTracked(ConnectionParams conn, QString localPath, QString remotePath,
                                                 std::uint64_t offset, QString transferId) override;
    QCoro::Task<std::uint64_t> downloadFileTracked(ConnectionParams conn, QString remotePath, QString localPath,
                                                   std::uint64_t offset, QString transferId) override;
    // Has to agree with the two overrides below: they replace the base class's loop of one call
    // per file, and this answer tells callers that handing over many files together is worthwhile.
    bool movesManyFilesAtOnce() const override { return true; }
    QCoro::Task<void> uploadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                  FileDone onDone) override;
    QCoro::Task<void> downloadFiles(ConnectionParams conn, QList<FileTransferItem> items, QString transferId,
                                    FileDone onDone) override;
    // An empty optional is a different answer from 0, which is the size of an empty file.
    QCoro::Task<std::optional<std::uint64_t>> getRemoteFileSize(ConnectionParams conn, QString path) override;
    // Not a task, so the caller gets the answer without awaiting; the ID is the one given to a
    // tracked or many-file call.
    std::optional<TransferProgress> getTransferProgress(QString transferId) override;
    bool isExtractSupported(QString protocol) override;
    QCoro::Task<ExtractResult> extractArchive(ConnectionParams conn, QString archivePath,
                                              std::optional<QString> destination) override;
    QCoro::Task<SshCommandResult> executeSshCommand(ConnectionParams conn, QString command) override;
    QCoro::Task<SshCommandResult> executeSshScript(ConnectionParams conn, QString script, QStringList args) override;
    QCoro::Task<void> trustHost(QString host, quint16 port, QString kind, QString fingerprint) override;
    QCoro::Task<void> forgetTrustedHost(QString host, quint16 port, QString kind) override;
    QCoro::Task<void> clearTrustedHosts() override;
    QCoro::Task<quint32> loadTrustedHosts(QList<TrustedHostEntry> hosts) override;

private:
    std::shared_ptr<RelayCoreLibrary> m_lib;
    // Declared after m_lib and therefore destroyed before it. QThreadPool's destructor waits for
    // its running tasks, so the function table is still held while the last of them finish;
    // swapping the two fields would lose that order.
    QThreadPool m_pool;
};
