#pragma once
// Which remote files can be previewed, and their short-lived local copies.
// The copies live in the user's private cache folder ("varnex_preview_cache",
// mode 0700, see privateTempFolder), named after the server and the full
// remote path (a hash) followed by the sanitised file name, so the same name
// in two folders or on two servers never shares a copy and no remote name
// can lead outside the folder. A copy is reused until the clean-up removes
// it, at least an hour after it was fetched; a download that fails leaves
// no copy behind.
#include "fileitemmodel.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class FileOperationsService;
class Logger;
class ServerSession;

class FilePreviewService
{
public:
    // `cacheFolder`: empty for the user's private cache folder (tests pass
    // their own). `now`: the clock of the clean-up (tests pass their own).
    FilePreviewService(std::shared_ptr<Logger> logger, std::shared_ptr<FileOperationsService> files,
                       std::shared_ptr<ServerSession> session, QString cacheFolder = {},
                       std::function<QDateTime()> now = {});

    static constexpr qint64 maxImageSize = 10 * 1024 * 1024;
    static constexpr qint64 maxTextSize = 1024 * 1024;
    static constexpr qint64 cacheMaxAgeSeconds = 3600;
    static constexpr int cleanupEveryMinutes = 30;

    // The rules of the preview windows.
    static bool isPreviewableImage(const FileItemModel &entry);
    static bool isPreviewableText(const FileItemModel &entry);
    static bool isPreviewable(const FileItemModel &entry);
    static qint64 getMaxPreviewSize(const FileItemModel &entry);
    static bool isWithinSizeLimit(const FileItemModel &entry);
    // The editor's language for a file name ("" when the table has none).
    static QString _getLanguageFromFileName(const QString &fileName);

    // The name of the local copy of `remotePath` on `serverId`: a hash of
    // both, "_", the file name with < > : " / \ | ? * and control characters
    // replaced by "_" (its end, with the extension, kept when very long).
    static QString cacheFileName(const QString &serverId, const QString &remotePath, const QString &fileName);

    // The local copy's path, downloading it unless a copy of this remote
    // file is cached; none on any failure (logged).
    QCoro::Task<std::optional<QString>> downloadForPreview(FileItemModel entry);
    // The copy's text; none when it could not be fetched or is not UTF-8.
    QCoro::Task<std::optional<QString>> downloadAsText(FileItemModel entry);
    QCoro::Task<std::optional<QByteArray>> downloadAsBytes(FileItemModel entry);

    // The cache folder, created and checked; empty when it cannot be made safe.
    QString cacheFolder() const;
    // Starts the clean-up in the background when due; true when it started.
    bool cleanUpIfDue();
    // Removes copies older than an hour from `folder`; the count removed.
    static int removeOldCopies(const QString &folder, const QDateTime &now);

private:
    std::shared_ptr<Logger> m_logger;
    std::shared_ptr<FileOperationsService> m_files;
    std::shared_ptr<ServerSession> m_session;
    QString m_cacheFolderOverride;
    std::function<QDateTime()> m_now;
    std::optional<QDateTime> m_lastCleanup;
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};
