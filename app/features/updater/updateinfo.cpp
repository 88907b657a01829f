/*
 * Reads the update feed into typed values and holds the small rules around an update: comparing
 * versions, showing download progress, naming the downloaded file and deciding which addresses may
 * be used. A feed that lacks a required field ends in an UpdateFailure carrying a translated text,
 * while optional fields are simply left unset.
 */
#include "updateinfo.h"

#include "updatefailure.h"

#include "base/utils/time/isodatetime.h"
#include "l10n/l10n.h"

#include <QHostAddress>
#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Being marked noreturn, it lets callers use a value right after their check without another
// branch.
[[noreturn]] void malformed() { throw UpdateFailure(l10n::text("updater_feedInvalid")); }

// A missing key and a value of another type are refused alike, but an empty string passes.
QString requiredText(const QJsonObject &feed, const char *key)
{
    const QJsonValue value = feed.value(QLatin1String(key));
    if (!value.isString()) malformed();
    return value.toString();
}

// Missing, null or not a string all give nullopt; an empty string is kept as a value.
std::optional<QString> optionalText(const QJsonObject &feed, const char *key)
{
    const QJsonValue value = feed.value(QLatin1String(key));
    if (value.isString()) return value.toString();
    return std::nullopt;
}

// Reads up to three numeric parts, with 0 for one that is absent, empty or too large: "v1.10.2"
// gives 1, 10, 2 and "2.1" gives 2, 1, 0. A fourth part is ignored.
std::array<qint64, 3> versionParts(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) kept += c;
    }
    std::array<qint64, 3> parts{0, 0, 0};
    const QStringList pieces = kept.split(QLatin1Char('.'));
    for (int i = 0; i < 3 && i < pieces.size(); ++i) {
        bool ok = false;
        const qint64 n = pieces[i].toLongLong(&ok);
        parts[size_t(i)] = ok ? n : 0;
    }
    return parts;
}

} // namespace

UpdateInfo UpdateInfo::fromFeed(const QJsonObject &feed, const QString &currentVersion)
{
    UpdateInfo info;
    info.version = requiredText(feed, "version");
    info.currentVersion = currentVersion;
    info.downloadUrl = requiredText(feed, "download_url");
    const auto date = IsoDateTime::parse(requiredText(feed, "release_date"));
    if (!date) malformed();
    info.releaseDate = date->toDateTime();
    info.releaseNotes = optionalText(feed, "release_notes");
    info.releaseNotesHtml = optionalText(feed, "release_notes_html");
    // Only a JSON true counts; the string "true" or a number leaves the update optional.
    info.isMandatory = feed.value(QLatin1String("mandatory")).toBool(false);
    const QJsonValue size = feed.value(QLatin1String("file_size"));
    // JSON numbers arrive as doubles, so a fraction is cut off: 1024.9 becomes 1024.
    if (size.isDouble() && std::isfinite(size.toDouble())) info.fileSizeBytes = qint64(std::trunc(size.toDouble()));
    info.sha256Checksum = optionalText(feed, "sha256");
    info.minimumOsVersion = optionalText(feed, "min_os_version");
    return info;
}

double UpdateProgress::fraction() const
{
    // An unknown or zero total counts as no progress and avoids the division.
    if (totalBytes < 1) return 0;
    return std::clamp(double(bytesReceived) / double(totalBytes), 0.0, 1.0);
}

QString UpdateProgress::percentText() const
{
    // Cut, not rounded, so 999 of 1000 bytes still reads 99%.
    const qint64 percent = totalBytes < 1 ? 0 : qint64(double(bytesReceived) / double(totalBytes) * 100.0);
    return QString::number(percent) + QLatin1Char('%');
}

QString updateStatusName(UpdateStatus status)
{
    switch (status) {
    case UpdateStatus::idle: return QStringLiteral("idle");
    case UpdateStatus::checking: return QStringLiteral("checking");
    case UpdateStatus::available: return QStringLiteral("available");
    case UpdateStatus::downloading: return QStringLiteral("downloading");
    case UpdateStatus::readyToInstall: return QStringLiteral("readyToInstall");
    case UpdateStatus::installing: return QStringLiteral("installing");
    case UpdateStatus::error: return QStringLiteral("error");
    case UpdateStatus::upToDate: return QStringLiteral("upToDate");
    }
    return QStringLiteral("idle");
}

// The old error never carries over: it is replaced by nextError, and nullopt clears it. The other
// fields are copied as they are.
UpdateState UpdateState::with(UpdateStatus next, std::optional<QString> nextError) const
{
    UpdateState copy = *this;
    copy.status = next;
    copy.error = std::move(nextError);
    return copy;
}

int compareVersions(const QString &a, const QString &b)
{
    const auto pa = versionParts(a), pb = versionParts(b);
    // Arrays compare part by part from the left, as numbers: 1.9.0 comes before 1.10.0, and "1.2"
    // equals "1.2.0".
    return pa < pb ? -1 : (pb < pa ? 1 : 0);
}

bool isOffered(const UpdateInfo &info) { return compareVersions(info.version, info.currentVersion) >= 0; }

QString runningVersionOr000(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A blank version becomes the lowest one compareVersions knows, so no feed version ranks below
    // it.
    return trimmed.isEmpty() ? QStringLiteral("0.0.0") : trimmed;
}

QString updateFileName(const QUrl &downloadUrl)
{
    const QString fallback = QStringLiteral("Varnex-Setup.exe");
    // Split the encoded path, so an encoded "/" stays inside its segment
    // and is refused below rather than read as a folder.
    const QStringList segments = downloadUrl.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty()) return fallback;
    // Decoded only after the split: the segment "a%2Fb.exe" turns into "a/b.exe" here, and its
    // slash then leads to the fallback name.
    const QString name = QUrl::fromPercentEncoding(segments.last().toUtf8());
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\\\x00-\\x1f\\x7f]"));
    // "." and ".." stand for folders, so they cannot serve as a file name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(unsafe))
        return fallback;
    return name;
}

// Accepts https for any host, but plain http only for this machine.
bool isAllowedUpdateAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    // The name needs its own test because setAddress parses literal IP addresses and does not look
    // up names. Any other host name therefore fails over http, even one that resolves to this
    // machine.
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress address;
    return address.setAddress(url.host()) && address.isLoopback();
}
