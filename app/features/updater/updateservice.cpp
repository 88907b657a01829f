/*
 * Asks the feed for an update, downloads the offered file and hands it to the installer. Requests
 * go through get(), which checks each redirect, and are waited for in coroutines with time limits.
 * A download is written to a partial file and hashed as it arrives; it gets its final name once
 * the digest from the feed matches. installUpdate() finds the file again from the same UpdateInfo
 * and hashes it once more before the installer sees it. Failures reach the caller as UpdateFailure
 * with a translated text, while a cancelled download returns false.
 */
#include "updateservice.h"

#include "updatefailure.h"

#include "base/logging/debugline.h"
#include "base/utils/signalwait.h"
#include "l10n/l10n.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrlQuery>
#include <QtConcurrent>

namespace {

// Marks a reply that was aborted because of its redirect target; its error alone would look like
// any other cancelled request.
const char *const kRefusedRedirect = "varnexRefusedRedirect";

// Aborts first so that no transfer runs on, and leaves the deletion to the event loop, because the
// owner may be unwinding from one of the reply's own signals.
struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
    }
};

void logFailure(const QString &what) { debugLine(QStringLiteral("[Updater] ") + what); }

// The digest the feed gave, trimmed and in lower case; empty when missing
// or not 64 hexadecimal digits.
QString expectedDigest(const UpdateInfo &info)
{
    // Lower case matches what toHex() produces, so digests can be compared as plain text. 64
    // upper-case digits followed by a newline are accepted; a "sha256:" prefix is not.
    const QString digest = info.sha256Checksum.value_or(QString()).trimmed().toLower();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(digest).hasMatch() ? digest : QString();
}

// Blocks while it reads the whole file. An unreadable file gives an empty text, which cannot equal
// a valid digest and so counts as a mismatch.
QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file)) return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A reply that could not be completed: a refused redirect, or the network's reason.
UpdateFailure transportFailure(QNetworkReply *reply)
{
    if (reply->property(kRefusedRedirect).toBool()) return UpdateFailure(l10n::text("updater_insecureAddress"));
    return UpdateFailure(l10n::text("updater_networkError", {{"reason", reply->errorString()}}));
}

} // namespace

QString UpdateServiceConfig::userAgentFor(const QString &version, const QString &platform)
{
    // The three-argument arg() fills all places in one pass, so a "%" in a value is not taken for
    // a place. Version 1.3.0 on "linux" begins "Varnex/1.3.0 (linux; ".
    return QStringLiteral("Varnex/%1 (%2; %3)").arg(version, platform, QSysInfo::prettyProductName());
}

#ifndef VARNEX_UPDATER_BUILD_NUMBER
#define VARNEX_UPDATER_BUILD_NUMBER ""
#endif

QString UpdateServiceConfig::runningVersion() { return runningVersionOr000(QStringLiteral(VARNEX_VERSION)); }

std::optional<QString> UpdateServiceConfig::runningBuild()
{
    const QString build = QStringLiteral(VARNEX_UPDATER_BUILD_NUMBER).trimmed();
    if (build.isEmpty()) return std::nullopt;
    return build;
}

QString UpdateServiceConfig::defaultUpdatesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/updates");
}

UpdateService::UpdateService(UpdateServiceConfig config, std::shared_ptr<UpdateInstaller> installer, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_installer(std::move(installer)),
      m_network(new QNetworkAccessManager(this))
{
    // Done once here, so the feed query and the offer's currentVersion use the same text.
    m_config.version = runningVersionOr000(m_config.version);
    // A blank build number counts as none; the query then has no build parameter instead of an
    // empty one.
    if (m_config.buildNumber && m_config.buildNumber->trimmed().isEmpty()) m_config.buildNumber.reset();
}

UpdateService::~UpdateService() = default;

QNetworkReply *UpdateService::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, m_config.userAgent);
    // Every hop is checked: an https feed must not lead to plain http elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    // Under this policy the reply waits at each redirect until redirectAllowed is emitted. A
    // relative target is resolved against the current address before it is tested.
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (isAllowedUpdateAddress(reply->url().resolved(to))) {
            Q_EMIT reply->redirectAllowed();
        } else {
            // Set before abort(), which emits finished() at once; whoever that wakes must already
            // see the reason.
            reply->setProperty(kRefusedRedirect, true);
            reply->abort();
        }
    });
    return reply;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::checkForUpdates(QString channel)
{
    // An address refused in the configuration is reported here, when a check is made, so the
    // service can still be constructed.
    if (!m_config.feedBaseError.isEmpty()) {
        logFailure(QStringLiteral("feed address refused: ") + m_config.feedBaseError);
        throw UpdateFailure(l10n::text("updater_insecureAddress"));
    }
    QUrl url(m_config.feedBase.toString(QUrl::FullyEncoded) + QStringLiteral("/updates/latest"), QUrl::StrictMode);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("platform"), m_config.platform);
    query.addQueryItem(QStringLiteral("current"), m_config.version);
    query.addQueryItem(QStringLiteral("channel"), channel);
    if (m_config.buildNumber) query.addQueryItem(QStringLiteral("build"), *m_config.buildNumber);
    url.setQuery(query);
    if (!isAllowedUpdateAddress(url)) {
        logFailure(QStringLiteral("feed address is not https: ") + url.toDisplayString());
        throw UpdateFailure(l10n::text("updater_insecureAddress"));
    }

    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(get(url));
    QNetworkReply *raw = reply.get();
    // A reply that has already finished will not emit again, and waiting for it would run into the
    // timeout.
    bool finished = raw->isFinished();
    if (!finished) {
        auto waiting = SignalWait::nextEmission(raw, &QNetworkReply::finished, m_config.feedTimeout);
        // No value means feedTimeout passed first; the throw below then lets ReplyDeleter abort
        // the request.
        finished = (co_await std::move(waiting)).has_value();
    }
    if (!finished) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_config.feedTimeout).count();
        logFailure(QStringLiteral("no answer from the feed within %1 s").arg(seconds));
        throw UpdateFailure(l10n::text("updater_noAnswer", {{"seconds", qint64(seconds)}}));
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer came at all. A refused redirect does have one, such as 302,
    // so the property is tested too. Answers such as 404 or 500 pass here and are reported by
    // their number below.
    if (!status.isValid() || raw->property(kRefusedRedirect).toBool()) {
        const UpdateFailure failure = transportFailure(raw);
        logFailure(QStringLiteral("feed request failed: ") + failure.text());
        throw failure;
    }
    // 204 is "No Content": the feed has no update to offer.
    if (status.toInt() == 204) co_return std::nullopt;
    if (status.toInt() != 200) {
        logFailure(QStringLiteral("feed answered %1").arg(status.toInt()));
        throw UpdateFailure(l10n::text("updater_serverResponded", {{"status", status.toInt()}}));
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(raw->readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        logFailure(QStringLiteral("feed answer is not a JSON object"));
        throw UpdateFailure(l10n::text("updater_feedInvalid"));
    }
    const QJsonObject feed = doc.object();
    const QJsonValue available = feed.value(QLatin1String("update_available"));
    // Missing, false or not a boolean all mean no update, so the keys fromFeed() requires matter
    // in a positive answer alone.
    if (!available.isBool() || !available.toBool()) co_return std::nullopt;
    co_return UpdateInfo::fromFeed(feed, m_config.version);
}

QString UpdateService::targetPath(const UpdateInfo &info) const
{
    // The path follows from the offer and the folder, so the download, the lookup and the install
    // agree on it without storing it, even after a restart of the program.
    return QDir(m_config.updatesFolder).filePath(updateFileName(QUrl(info.downloadUrl)));
}

std::optional<QString> UpdateService::getDownloadedUpdate(const UpdateInfo &info) const
{
    const QString path = targetPath(info);
    // Tests that the file exists, not what it holds; installUpdate() checks the digest.
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}

void UpdateService::cancelDownload()
{
    if (!m_activeDownload) return;
    // The flag comes before the signal: the signal wakes the download loop, which tests the flag
    // at the top of its next pass.
    m_activeDownload->cancelled = true;
    Q_EMIT m_activeDownload->activity();
}

QCoro::Task<bool> UpdateService::downloadUpdate(UpdateInfo info, std::function<bool(const UpdateProgress &)> onProgress)
{
    // Without a digest nobody can tell this file from another: not even fetched.
    const QString digest = expectedDigest(info);
    if (digest.isEmpty()) {
        logFailure(QStringLiteral("refused an update without a SHA-256 digest"));
        throw UpdateFailure(l10n::text("updater_noChecksum"));
    }
    const QUrl url(info.downloadUrl, QUrl::StrictMode);
    if (!isAllowedUpdateAddress(url)) {
        logFailure(QStringLiteral("refused a download that is not https: ") + url.toDisplayString());
        throw UpdateFailure(l10n::text("updater_insecureAddress"));
    }
    if (!QDir().mkpath(m_config.updatesFolder))
        throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", m_config.updatesFolder}}));
    const QString target = targetPath(info);

    // Each download writes its own partial file and renames it when it is
    // whole, so one that is still winding down never touches the next.
    const QString partial =
        target + QStringLiteral(".part-") + QString::number(QRandomGenerator::global()->generate64(), 16);
    std::unique_ptr<DownloadActivity> activity(new DownloadActivity);
    // Cancels the earlier download while m_activeDownload still points to it; after the next line
    // the call would hit the new one.
    if (m_activeDownload) cancelDownload();
    m_activeDownload = activity.get();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(get(url));
    QNetworkReply *raw = reply.get();
    // Data, headers, the end of the reply and a cancel all arrive as one signal, so the loop needs
    // a single wait.
    connect(raw, &QNetworkReply::readyRead, activity.get(), &DownloadActivity::activity);
    connect(raw, &QNetworkReply::metaDataChanged, activity.get(), &DownloadActivity::activity);
    connect(raw, &QNetworkReply::finished, activity.get(), &DownloadActivity::activity);

    QFile file(partial);
    bool opened = false;
    // The partial file is removed only if this run opened it. The lambda refers to locals declared
    // before it, so it must not outlive this coroutine.
    const auto discard = [&] {
        raw->abort();
        if (file.isOpen()) file.close();
        if (opened) QFile::remove(partial);
    };
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 received = 0;
    qint64 total = 0;
    try {
        // Each pass looks at cancellation, then the headers, then waiting data, then the end of
        // the reply, and waits when none of these gives it work.
        while (true) {
            if (activity->cancelled) {
                discard();
                co_return false;
            }
            // Tested before the status, because a refused redirect could otherwise be reported as
            // a plain 3xx answer.
            if (raw->property(kRefusedRedirect).toBool()) throw transportFailure(raw);
            if (!opened) {
                const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                // A redirect being followed: the answer that counts comes later.
                const bool redirecting =
                    status.isValid() && status.toInt() >= 300 && status.toInt() < 400 && !raw->isFinished();
                if (redirecting) {
                    // nothing to read yet
                } else if (status.isValid()) {
                    // Anything but 200 ends the download before the file is created, so an error
                    // page is not stored as an update.
                    if (status.toInt() != 200)
                        throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", status.toInt()}}));
                    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
                    // The server's length comes first, then the size from the feed, then 0 for
                    // unknown. With no length header and a feed size of 5000, the total is 5000.
                    total = length.isValid() && length.toLongLong() > 0 ? length.toLongLong()
                                                                        : info.fileSizeBytes.value_or(0);
                    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", file.errorString()}}));
                    opened = true;
                } else if (raw->isFinished()) {
                    throw transportFailure(raw);
                }
            }
            if (opened && raw->bytesAvailable() > 0) {
                const QByteArray chunk = raw->readAll();
                // A short write, for example on a full disk, ends the download here.
                if (file.write(chunk) != chunk.size())
                    throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", file.errorString()}}));
                hash.addData(chunk);
                received += chunk.size();
                if (!onProgress(UpdateProgress{received, total})) {
                    discard();
                    co_return false;
                }
                // Back to the top without waiting: onProgress may have led to a cancel, and more
                // data may be there. The end of the reply is tested once no bytes are left, so the
                // last chunk is not lost.
                continue;
            }
            if (raw->isFinished()) break;
            // The limit applies to each wait, not to the whole download, so a slow transfer may
            // take longer than stallTimeout as long as something keeps arriving.
            auto waiting = SignalWait::nextEmission(activity.get(), &DownloadActivity::activity, m_config.stallTimeout);
            const bool woke = (co_await std::move(waiting)).has_value();
            // After a timeout the conditions are read again; if data, the end or a cancel came at
            // the last moment, the loop handles it instead of reporting a stall.
            if (!woke && !activity->cancelled && !raw->isFinished() && raw->bytesAvailable() == 0) {
                const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(m_config.stallTimeout).count();
                throw UpdateFailure(l10n::text("updater_noAnswer", {{"seconds", qint64(seconds)}}));
            }
        }
        // A connection lost midway also finishes the reply, with status 200 and part of the data,
        // so the error is tested before the digest.
        if (raw->error() != QNetworkReply::NoError) throw transportFailure(raw);
        // Buffered bytes are written out now, so that a late write error is noticed before the
        // file gets its final name.
        if (!file.flush()) throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", file.errorString()}}));
        file.close();
        if (QString::fromLatin1(hash.result().toHex()) != digest) {
            logFailure(QStringLiteral("checksum verification failed for ") + target);
            throw UpdateFailure(l10n::text("updater_checksumFailed"));
        }
        // An older file of that name gives way to the verified one.
        QFile::remove(target);
        // QFile::rename does not overwrite, so the target had to be removed first, and that waits
        // until the digest has matched.
        if (!QFile::rename(partial, target))
            throw UpdateFailure(l10n::text("updater_downloadFailed", {{"reason", target}}));
        // With the total unknown the fraction stayed 0; a last report such as 5000 of 5000 brings
        // it to 1. The answer is ignored, since the file is already in place.
        if (total < 1) onProgress(UpdateProgress{received, received});
        co_return true;
    } catch (const UpdateFailure &failure) {
        logFailure(QStringLiteral("download failed: ") + failure.text());
        // Stops the transfer and removes the partial file before the failure goes on to the
        // caller.
        discard();
        throw;
    }
}

QCoro::Task<InstallOutcome> UpdateService::installUpdate(UpdateInfo info)
{
    const std::optional<QString> file = getDownloadedUpdate(info);
    if (!file) throw UpdateFailure(l10n::text("updater_fileNotFound"));
    const QString digest = expectedDigest(info);
    if (digest.isEmpty()) throw UpdateFailure(l10n::text("updater_noChecksum"));
    // Checked again: the file may have changed on disk since the download.
    const QString path = *file;
    // Hashing a large file would block the event loop, so it runs on a worker thread with its own
    // copy of the path.
    auto hashing = QtConcurrent::run([path] { return fileDigest(path); });
    const QString actual = co_await std::move(hashing);
    if (actual != digest) {
        // The file is deleted so that a later attempt cannot pick it up; it has to be downloaded
        // again.
        QFile::remove(path);
        logFailure(QStringLiteral("checksum verification failed before installing ") + path);
        throw UpdateFailure(l10n::text("updater_checksumFailed"));
    }
    // Nothing else is awaited between the digest check and this call, which keeps the time in
    // which the file could change short.
    auto installing = m_installer->install(path);
    co_return co_await std::move(installing);
}
