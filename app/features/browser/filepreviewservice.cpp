/*
 * Decides which remote files can be previewed and keeps local copies of them in a cache folder.
 * The fetching methods are layered: downloadAsText decodes what downloadAsBytes reads from the
 * copy that downloadForPreview provides, and a failure at one layer is logged there and passed up
 * as an empty result. A fetch first starts the clean-up if it is due, then looks for a cached
 * copy, and only then downloads. The fetching methods do not consult the type and size rules, so
 * that check belongs to the caller.
 */
#include "filepreviewservice.h"

#include "base/logging/logger.h"
#include "base/utils/privatetempfolder.h"
#include "core/servers/serversession.h"
#include "fileoperationsservice.h"
#include "shared/preview/editorlanguage.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>
#include <QtConcurrent>

namespace {

const QString cacheSubFolder = QStringLiteral("varnex_preview_cache");

// Long names are cut from the front so the extension stays; a hash prefix
// and this keep the whole name well below the usual 255-byte limit.
constexpr int maxKeptNameBytes = 180;

// Compares the end of the name, so "app.dockerfile" matches as well as "dockerfile". The markers
// are lower case, and the caller must pass the name lower-cased.
bool nameEndsWithTextMarker(const QString &lowerName)
{
    static const char *const markers[] = {"dockerfile",  "makefile",    "gemfile",        "rakefile",
                                          "procfile",    "vagrantfile", "brewfile",       ".gitignore",
                                          ".gitattributes", ".editorconfig", ".prettierrc", ".eslintrc",
                                          ".babelrc"};
    for (const char *marker : markers)
        if (lowerName.endsWith(QLatin1String(marker))) return true;
    return false;
}

QString errorText(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

FilePreviewService::FilePreviewService(std::shared_ptr<Logger> logger, std::shared_ptr<FileOperationsService> files,
                                       std::shared_ptr<ServerSession> session, QString cacheFolder,
                                       std::function<QDateTime()> now)
    : m_logger(std::move(logger)), m_files(std::move(files)), m_session(std::move(session)),
      m_cacheFolderOverride(std::move(cacheFolder)), m_now(std::move(now))
{
    // Calling an empty std::function throws, so the system clock stands in when no clock is given.
    if (!m_now) m_now = [] { return QDateTime::currentDateTime(); };
}

bool FilePreviewService::isPreviewableImage(const FileItemModel &entry)
{
    static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                    QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp"),
                                    QStringLiteral("ico")};
    // A directory called "photos.png" is turned away here before its name is looked at.
    if (entry.type != FileItemType::file) return false;
    const std::optional<QString> extension = entry.extension();
    return extension && images.contains(*extension);
}

bool FilePreviewService::isPreviewableText(const FileItemModel &entry)
{
    // Built once on first use. The search is for an exact match, which works because extension()
    // returns lower case.
    static const QStringList texts = QStringLiteral(
                                         "js ts jsx tsx py rb php java kt swift go rs c cpp h hpp cs m mm scala groovy "
                                         "lua perl pl html htm css scss sass less vue svelte json xml yaml yml toml ini "
                                         "conf cfg env properties txt md markdown rst log csv sh bash zsh fish ps1 bat "
                                         "cmd sql graphql")
                                         .split(QLatin1Char(' '));
    if (entry.type != FileItemType::file) return false;
    const std::optional<QString> extension = entry.extension();
    if (extension && texts.contains(*extension)) return true;
    // Covers names the list cannot: "Makefile" has no extension, and for ".gitignore" the
    // extension is "gitignore", which is not listed.
    return nameEndsWithTextMarker(entry.name.toLower());
}

bool FilePreviewService::isPreviewable(const FileItemModel &entry)
{
    return isPreviewableImage(entry) || isPreviewableText(entry);
}

qint64 FilePreviewService::getMaxPreviewSize(const FileItemModel &entry)
{
    // Everything that is not a previewable image gets the text limit of 1048576 bytes, including
    // files that cannot be previewed at all; images get 10485760.
    return isPreviewableImage(entry) ? maxImageSize : maxTextSize;
}

bool FilePreviewService::isWithinSizeLimit(const FileItemModel &entry)
{
    // An unknown size passes. The limit itself is allowed: a text file of 1048576 bytes fits, one
    // of 1048577 does not.
    return !entry.size || *entry.size <= getMaxPreviewSize(entry);
}

QString FilePreviewService::_getLanguageFromFileName(const QString &fileName)
{
    return editorLanguageForFileName(fileName);
}

QString FilePreviewService::cacheFileName(const QString &serverId, const QString &remotePath, const QString &fileName)
{
    QString name = fileName;
    for (const QChar c : {QLatin1Char('<'), QLatin1Char('>'), QLatin1Char(':'), QLatin1Char('"'), QLatin1Char('/'),
                          QLatin1Char('\\'), QLatin1Char('|'), QLatin1Char('?'), QLatin1Char('*')})
        name.replace(c, QLatin1Char('_'));
    // The loop that follows counts UTF-8 bytes, so a name of 200 ASCII characters loses its first
    // 20. A surrogate pair is removed as a whole, since half of one would not be valid text.
    name = safeLocalFileName(name);
    while (name.toUtf8().size() > maxKeptNameBytes) name.remove(0, name.at(0).isHighSurrogate() ? 2 : 1);
    // The length of the id keeps "a" + "b/c" apart from "ab" + "/c".
    const QByteArray key = QByteArray::number(serverId.size()) + ':' + serverId.toUtf8() + ':' + remotePath.toUtf8();
    // Hashes the untouched remote path and not the cleaned name, so "a:b" and "a?b" in one folder,
    // which both clean to "a_b", still get separate copies.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    // At most 32 hash digits, the underscore and 180 name bytes, 213 in all.
    return QString::fromLatin1(hash) + QLatin1Char('_') + name;
}

QString FilePreviewService::cacheFolder() const
{
    QString error;
    const QString folder = m_cacheFolderOverride.isEmpty() ? privateTempFolder(cacheSubFolder, &error)
                                                           : ensurePrivateFolder(m_cacheFolderOverride, &error);
    // Both ways of getting the folder report failure by an empty path. It is logged here, so
    // callers only test for empty.
    if (folder.isEmpty()) m_logger->e(QStringLiteral("Preview cache unavailable"), error);
    return folder;
}

// Static and free of member access because cleanUpIfDue runs it on a worker thread.
int FilePreviewService::removeOldCopies(const QString &folder, const QDateTime &now)
{
    int removed = 0;
    // Hidden entries are included so that abandoned ".part-" files are cleared as well; subfolders
    // and symbolic links are left alone.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        // A copy of exactly 3600 seconds stays and one of 3601 goes. A date in the future gives a
        // negative age and is kept. Files that could not be removed are not counted.
        if (file.lastModified().secsTo(now) > cacheMaxAgeSeconds && QFile::remove(file.absoluteFilePath())) ++removed;
    }
    return removed;
}

bool FilePreviewService::cleanUpIfDue()
{
    const QDateTime now = m_now();
    // The division drops the remainder: 1799 seconds make 29 minutes and are too early, 1800 make
    // 30 and are due. The first call is always due.
    if (m_lastCleanup && m_lastCleanup->secsTo(now) / 60 < cleanupEveryMinutes) return false;
    // Noted before the folder is opened, so an unavailable folder also waits the full interval
    // until the next attempt.
    m_lastCleanup = now;
    const QString folder = cacheFolder();
    if (folder.isEmpty()) return true;
    // Detached: the download that triggered it goes on meanwhile. Only old
    // copies go, so the one being written is never touched.
    // Reports only while this service still exists.
    [](std::weak_ptr<const bool> alive, std::shared_ptr<Logger> logger, QString folder,
       QDateTime now) -> QCoro::Task<void> {
        // The lambda captures nothing and takes all it needs as parameters. Its closure is gone
        // once the calling statement ends, while parameters are kept in the coroutine's frame
        // until the work is done.
        QFuture<int> running = QtConcurrent::run([folder, now] { return removeOldCopies(folder, now); });
        const int removed = co_await running;
        // The weak pointer can no longer be locked once the service and its m_alive are destroyed;
        // the logger is held separately.
        if (removed > 0 && alive.lock()) logger->d(QStringLiteral("Preview cache: removed %1 old copies").arg(removed));
    }(m_alive, m_logger, folder, now);
    return true;
}

QCoro::Task<std::optional<QString>> FilePreviewService::downloadForPreview(FileItemModel entry)
{
    try {
        cleanUpIfDue();
        const QString folder = cacheFolder();
        if (folder.isEmpty()) co_return std::nullopt;
        const QString serverId = m_session ? m_session->currentServerId().value_or(QString()) : QString();
        const QString target = folder + QLatin1Char('/') + cacheFileName(serverId, entry.path, entry.name);
        const QFileInfo cached(target);
        // Presence alone makes a hit; the remote file is not asked for its size or date. A
        // symbolic link under this name is not accepted and is replaced further down.
        if (cached.isFile() && !cached.isSymLink()) {
            m_logger->d(QStringLiteral("Preview from cache: ") + entry.path);
            co_return target;
        }
        // Written under a name of its own and moved into place when whole, so
        // a failed or overlapping download never leaves a partial copy to reuse.
        const QString partial = folder + QStringLiteral("/.part-") +
                                QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".tmp");
        try {
            auto download = m_files->downloadFile(entry.path, partial);
            co_await std::move(download);
        } catch (...) {
            // The partial file is removed before the error goes on to the outer handler, which
            // logs it and returns none.
            QFile::remove(partial);
            throw;
        }
        // QFile::rename does not overwrite, so a copy put there by an overlapping download, or a
        // link, has to go first. Usually nothing is there, and the result is ignored.
        QFile::remove(target);
        if (!QFile::rename(partial, target)) {
            QFile::remove(partial);
            throw std::runtime_error("cannot move the downloaded copy into the preview cache");
        }
        co_return target;
    } catch (const std::exception &e) {
        m_logger->e(QStringLiteral("Preview download failed: ") + entry.path, errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QByteArray>> FilePreviewService::downloadAsBytes(FileItemModel entry)
{
    auto download = downloadForPreview(entry);
    const std::optional<QString> local = co_await std::move(download);
    // The cause has already been logged by downloadForPreview.
    if (!local) co_return std::nullopt;
    QFile file(*local);
    if (!file.open(QIODevice::ReadOnly)) {
        m_logger->e(QStringLiteral("Cannot read preview copy: ") + *local, file.errorString());
        co_return std::nullopt;
    }
    // Reads the whole copy into memory; an empty file gives an empty array, which is not the same
    // as none.
    co_return file.readAll();
}

QCoro::Task<std::optional<QString>> FilePreviewService::downloadAsText(FileItemModel entry)
{
    auto download = downloadAsBytes(entry);
    const std::optional<QByteArray> bytes = co_await std::move(download);
    if (!bytes) co_return std::nullopt;
    // Stateless because the bytes are complete: a character cut off at the end counts as an error
    // instead of being held back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString and not auto: decode() returns a proxy that does the work only
    // on conversion, and hasError() says nothing before that.
    QString text = decoder.decode(*bytes);
    // A lone byte 0xE9, which is "é" in Latin-1, ends here, so text in another encoding is refused
    // and not shown with replacement characters.
    if (decoder.hasError()) {
        m_logger->e(QStringLiteral("Not UTF-8 text: ") + entry.path);
        co_return std::nullopt;
    }
    co_return text;
}
