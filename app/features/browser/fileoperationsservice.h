#pragma once
// The one place through which the browser acts on the open server's files.
// Each operation takes the open server's parameters from ServerSession
// when it starts, calls exactly one engine operation and translates the
// result. No state between calls; calls may overlap, and one in flight keeps
// the parameters it started with. Without an open server the operations fail
// with NotConnectedError ("Bad state: Not connected to any server"), except
// createDirectory, deleteItem and rename (false) and getCurrentDirectory ("/").
#include "base/lifetimes/lazy.h"
#include "engine/enginerecords.h"
#include "fileitemmodel.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <memory>

class Logger;
class TransferEngine;
class ServerSession;

class FileOperationsService
{
public:
    FileOperationsService(std::shared_ptr<Logger> logger, std::shared_ptr<ServerSession> session,
                          Lazy<TransferEngine> engine);

    // One item per entry, in the engine's order; a failure propagates.
    QCoro::Task<QList<FileItemModel>> listDirectory(QString path);
    // The same handed over in batches as the engine reads them (at least
    // one on success, all before the task completes); onBatch returning
    // false stops the listing.
    QCoro::Task<void> listDirectoryInBatches(QString path, std::function<bool(QList<FileItemModel>)> onBatch);
    // The server's start directory for this login; "/" on any failure.
    QCoro::Task<QString> getCurrentDirectory();
    QCoro::Task<bool> createDirectory(QString path);
    // The directory operation when isDirectory, the file operation otherwise.
    QCoro::Task<bool> deleteItem(QString path, bool isDirectory);
    QCoro::Task<bool> rename(QString oldPath, QString newPath);
    // Bytes written/read as the engine reports them (at most 2^63-1); failures propagate.
    QCoro::Task<qint64> uploadFile(QString localPath, QString remotePath);
    QCoro::Task<qint64> downloadFile(QString remotePath, QString localPath);
    QCoro::Task<ExtractResult> extractArchive(QString archivePath, QString destinationPath);
    bool isExtractSupported();
    // SFTP only (permissions are changed with a remote shell command).
    bool isChmodSupported();
    // mode: permission bits (420 = rw-r--r--); true when the command exits with 0.
    QCoro::Task<bool> chmod(QString path, int mode);

    // For walks over a folder tree (recursive delete and transfers):
    // The engine's entries as they are: a link keeps its link type in the
    // permission bits where the server tells it. Failures propagate.
    QCoro::Task<QList<ApiFileEntry>> listEntries(QString path);
    // deleteItem whose failure propagates (the engine's error and its code).
    QCoro::Task<void> deleteEntry(QString path, bool isDirectory);
    // createDirectory whose failure propagates; a folder already there is no failure.
    QCoro::Task<void> ensureDirectory(QString path);

    static FileItemModel _convertApiFileEntry(const ApiFileEntry &entry);
    // By the name's extension (".gz" for archive.tar.gz; none for .bashrc).
    static std::optional<QString> _guessMimeType(const QString &name);
    // The script chmod runs: the mode and the path are its values $1 and $2,
    // never part of a command line.
    static const QString chmodScript;
    // The mode in octal digits, at least three ("644", "007", "4755").
    static QString octalMode(int mode);

private:
    ConnectionParams params() const;

    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<ServerSession> m_session;
    Lazy<TransferEngine> m_engine;
};
