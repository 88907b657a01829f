/*
 * Creates transfer records, converts them to and from JSON, and derives the texts and figures
 * shown for them. Reading is strict about types: fromJson() passes each field through a small
 * helper that returns a checked value or throws TransferFormatError through fail(), so a caller
 * gets a whole record or none. Optional fields accept a missing key and null alike. Enum values
 * travel as names, and the reading functions search the writing ones, so each name is spelled in
 * one place.
 */
#include "transfermodel.h"

#include "base/utils/byteformat.h"
#include "base/utils/json/orderedjson.h"

#include <QDateTime>
#include <QHash>
#include <cmath>
#include <limits>

namespace {

// Never returns, so callers may use the checked value on the next line without an else branch.
[[noreturn]] void fail(const QString &message) { throw TransferFormatError(message.toStdString()); }

QString requiredText(const QJsonObject &json, const QString &key)
{
    // A missing key gives an undefined value, which is not a string and so fails as well; an empty
    // string passes.
    const QJsonValue v = json.value(key);
    if (!v.isString()) fail(QStringLiteral("\"%1\" must be a text").arg(key));
    return v.toString();
}

// A missing key and an explicit null mean the same to the optional readers; toJson() writes null
// for unset values.
bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

std::optional<QString> optionalText(const QJsonObject &json, const QString &key)
{
    const QJsonValue v = json.value(key);
    if (absent(v)) return std::nullopt;
    // Present but of another type is an error, not a reason to fall back: a number here throws.
    if (!v.isString()) fail(QStringLiteral("\"%1\" must be a text or null").arg(key));
    return v.toString();
}

// Any JSON number, cut towards zero (1048576.9 reads as 1048576).
qint64 wholeNumber(const QJsonValue &v, const QString &key)
{
    if (!v.isDouble()) fail(QStringLiteral("\"%1\" must be a number").arg(key));
    const double d = std::trunc(v.toDouble());
    // The limit lies just below the qint64 maximum of about 9.223e18. Converting a double outside
    // the integer's range is undefined behaviour in C++, so the test must precede the cast.
    // Negative numbers within the limit pass.
    if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) fail(QStringLiteral("\"%1\" is out of range").arg(key));
    return static_cast<qint64>(d);
}

// The fallback covers only a missing key or null; a value of the wrong type or out of range still
// throws.
qint64 optionalWholeNumber(const QJsonObject &json, const QString &key, qint64 fallback)
{
    const QJsonValue v = json.value(key);
    return absent(v) ? fallback : wholeNumber(v, key);
}

bool optionalBool(const QJsonObject &json, const QString &key, bool fallback)
{
    const QJsonValue v = json.value(key);
    if (absent(v)) return fallback;
    // No conversion from other types: 1 or "true" is rejected.
    if (!v.isBool()) fail(QStringLiteral("\"%1\" must be a boolean").arg(key));
    return v.toBool();
}

std::optional<IsoDateTime> optionalDate(const QJsonObject &json, const QString &key)
{
    // Goes through optionalText(), so a date that is not a text is rejected there, before parsing.
    const std::optional<QString> text = optionalText(json, key);
    if (!text) return std::nullopt;
    const std::optional<IsoDateTime> parsed = IsoDateTime::parse(*text);
    // Text that cannot be parsed throws instead of becoming an unset date, so damaged data is not
    // mistaken for "not yet".
    if (!parsed) fail(QStringLiteral("\"%1\" is not an ISO-8601 date-time").arg(key));
    return parsed;
}

QJsonValue textOrNull(const std::optional<QString> &v) { return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null); }
QJsonValue dateOrNull(const std::optional<IsoDateTime> &v)
{
    return v ? QJsonValue(transferTimeText(*v)) : QJsonValue(QJsonValue::Null);
}
// A double holds whole numbers exactly up to 2^53 (9007199254740992); a larger count may be
// rounded when written.
QJsonValue number(qint64 v) { return QJsonValue(static_cast<double>(v)); }

// These overloads serve toString(), where an unset value is shown as the word null.
QString textOf(const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); }
QString textOf(const std::optional<IsoDateTime> &v) { return v ? transferTimeText(*v) : QStringLiteral("null"); }
QString textOf(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }

// Shared by download() and upload(). Each call takes a new id and stamps the queue time; fields
// not set here keep the defaults of the type.
TransferModel fresh(TransferDirection direction, const QString &fileName, const QString &localPath,
                    const QString &remotePath, const QString &serverId, qint64 totalBytes)
{
    TransferModel m;
    m.id = TransferModel::newId();
    m.serverId = serverId;
    m.direction = direction;
    m.localPath = localPath;
    m.remotePath = remotePath;
    m.fileName = fileName;
    m.totalBytes = totalBytes;
    m.queuedAt = IsoDateTime::now();
    return m;
}

} // namespace

QString transferDirectionName(TransferDirection value)
{
    // Any value other than upload reads as download.
    return value == TransferDirection::upload ? QStringLiteral("upload") : QStringLiteral("download");
}

QString transferStatusName(TransferStatus value)
{
    switch (value) {
    case TransferStatus::pending: return QStringLiteral("pending");
    case TransferStatus::queued: return QStringLiteral("queued");
    case TransferStatus::connecting: return QStringLiteral("connecting");
    case TransferStatus::transferring: return QStringLiteral("transferring");
    case TransferStatus::paused: return QStringLiteral("paused");
    case TransferStatus::completed: return QStringLiteral("completed");
    case TransferStatus::failed: return QStringLiteral("failed");
    case TransferStatus::cancelled: return QStringLiteral("cancelled");
    }
    // Only a value outside the enum gets here; the switch has no default label, so a compiler can
    // warn when a new status lacks a case.
    return QStringLiteral("pending");
}

QString transferPriorityName(TransferPriority value)
{
    switch (value) {
    case TransferPriority::low: return QStringLiteral("low");
    case TransferPriority::normal: return QStringLiteral("normal");
    case TransferPriority::high: return QStringLiteral("high");
    }
    return QStringLiteral("normal");
}

std::optional<TransferDirection> transferDirectionFromName(const QString &name)
{
    // Compares with the names the writer produces, so the match is exact and case-sensitive:
    // "Upload" gives no value.
    for (auto v : {TransferDirection::upload, TransferDirection::download})
        if (transferDirectionName(v) == name) return v;
    return std::nullopt;
}

std::optional<TransferStatus> transferStatusFromName(const QString &name)
{
    // Walks the enum by number, which needs the statuses to run from 0 without gaps and cancelled
    // to be the last. A status added after cancelled would be written but not recognised on
    // reading.
    for (int i = 0; i <= int(TransferStatus::cancelled); ++i)
        if (transferStatusName(TransferStatus(i)) == name) return TransferStatus(i);
    return std::nullopt;
}

std::optional<TransferPriority> transferPriorityFromName(const QString &name)
{
    for (auto v : {TransferPriority::low, TransferPriority::normal, TransferPriority::high})
        if (transferPriorityName(v) == name) return v;
    return std::nullopt;
}

// Paused is not finished. Failed is, whatever the record's retry settings say.
bool isFinished(TransferStatus status)
{
    return status == TransferStatus::completed || status == TransferStatus::failed ||
           status == TransferStatus::cancelled;
}

QString transferTimeText(const IsoDateTime &time)
{
    // toIsoString always writes six fraction digits.
    QString text = time.toIsoString();
    // A trailing Z has to be skipped to reach the fraction digits; a time without it ends in the
    // digits themselves.
    const qsizetype zone = text.endsWith(QLatin1Char('Z')) ? 1 : 0;
    // Drops the microseconds when they are zero: 05.123000Z becomes 05.123Z, while 05.123456Z
    // stays as it is. One group of three at most is removed, so 05.000000Z becomes 05.000Z and
    // milliseconds are always present.
    if (text.mid(text.size() - zone - 3, 3) == QLatin1String("000")) text.remove(text.size() - zone - 3, 3);
    return text;
}

TransferModel TransferModel::download(const QString &fileName, const QString &localPath, const QString &remotePath,
                                      const QString &serverId, qint64 totalBytes)
{
    return fresh(TransferDirection::download, fileName, localPath, remotePath, serverId, totalBytes);
}

TransferModel TransferModel::upload(const QString &fileName, const QString &localPath, const QString &remotePath,
                                    const QString &serverId, qint64 totalBytes)
{
    return fresh(TransferDirection::upload, fileName, localPath, remotePath, serverId, totalBytes);
}

QString TransferModel::newId()
{
    // Ids key every table of the queue: two made in one millisecond must differ.
    static qint64 lastMs = -1;
    // Counts the further ids made within the millisecond held in lastMs. Both are function statics
    // without a lock, so calls have to come from one thread at a time.
    static int sameMs = 0;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // Three calls in millisecond 1000 give "1000", "1000-1" and "1000-2". An id is therefore a
    // text, not always a number.
    if (ms == lastMs) return QString::number(ms) + QLatin1Char('-') + QString::number(++sameMs);
    lastMs = ms;
    sameMs = 0;
    return QString::number(ms);
}

int TransferModel::progressPercent() const
{
    // Avoids dividing by zero; an empty file thus shows 0 even once completed.
    if (totalBytes == 0) return 0;
    // Rounds to the nearest whole percent: 2 of 3 bytes give 67, and 999 of 1000 give 100 before
    // the end. The status, not this figure, tells whether a transfer is done. The result is not
    // capped, so more bytes than the total give over 100.
    return static_cast<int>(std::llround(double(transferredBytes) / double(totalBytes) * 100.0));
}

QString TransferModel::totalSizeDisplay() const { return ByteFormat::size(double(totalBytes)); }
QString TransferModel::transferredSizeDisplay() const { return ByteFormat::size(double(transferredBytes)); }
QString TransferModel::speedDisplay() const
{
    // Zero shows as a dash instead of a formatted speed of nothing.
    return speedBytesPerSecond == 0 ? QStringLiteral("-") : ByteFormat::speed(double(speedBytesPerSecond));
}

QByteArray TransferModel::toJson() const
{
    OrderedJsonObject o;
    // The keys must stay the ones fromJson() reads. Every field is written, unset ones as null, so
    // a record read back has the same unset fields.
    o.add(QStringLiteral("id"), id)
        .add(QStringLiteral("serverId"), serverId)
        .add(QStringLiteral("direction"), transferDirectionName(direction))
        .add(QStringLiteral("localPath"), localPath)
        .add(QStringLiteral("remotePath"), remotePath)
        .add(QStringLiteral("fileName"), fileName)
        .add(QStringLiteral("totalBytes"), number(totalBytes))
        .add(QStringLiteral("transferredBytes"), number(transferredBytes))
        .add(QStringLiteral("status"), transferStatusName(status))
        .add(QStringLiteral("priority"), transferPriorityName(priority))
        .add(QStringLiteral("errorMessage"), textOrNull(errorMessage))
        .add(QStringLiteral("speedBytesPerSecond"), number(speedBytesPerSecond))
        .add(QStringLiteral("queuedAt"), dateOrNull(queuedAt))
        .add(QStringLiteral("startedAt"), dateOrNull(startedAt))
        .add(QStringLiteral("completedAt"), dateOrNull(completedAt))
        .add(QStringLiteral("retryOnFailure"), retryOnFailure)
        .add(QStringLiteral("retryCount"), number(retryCount))
        .add(QStringLiteral("maxRetries"), number(maxRetries))
        .add(QStringLiteral("overwriteExisting"), overwriteExisting)
        .add(QStringLiteral("isResume"), isResume)
        .add(QStringLiteral("originalTransferId"), textOrNull(originalTransferId));
    return o.toJson();
}

// Fields are checked in the order below and the first bad one throws, so the message names one
// field only. Keys not listed here are ignored.
TransferModel TransferModel::fromJson(const QJsonObject &json)
{
    TransferModel m;
    m.id = requiredText(json, QStringLiteral("id"));
    m.serverId = requiredText(json, QStringLiteral("serverId"));
    const QJsonValue direction = json.value(QStringLiteral("direction"));
    // A missing or non-text direction takes the same path as an unknown name, so one message
    // covers all three.
    const auto d = direction.isString() ? transferDirectionFromName(direction.toString()) : std::nullopt;
    if (!d) fail(QStringLiteral("\"direction\" must be \"upload\" or \"download\""));
    m.direction = *d;
    m.localPath = requiredText(json, QStringLiteral("localPath"));
    m.remotePath = requiredText(json, QStringLiteral("remotePath"));
    m.fileName = requiredText(json, QStringLiteral("fileName"));
    // Required, unlike the other numbers: a missing key gives an undefined value, which
    // wholeNumber() rejects.
    m.totalBytes = wholeNumber(json.value(QStringLiteral("totalBytes")), QStringLiteral("totalBytes"));
    m.transferredBytes = optionalWholeNumber(json, QStringLiteral("transferredBytes"), 0);
    // Without a status the default of the type stands, but an unknown name throws instead of being
    // taken for some other state.
    if (const auto s = optionalText(json, QStringLiteral("status"))) {
        const auto status = transferStatusFromName(*s);
        if (!status) fail(QStringLiteral("unknown status \"%1\"").arg(*s));
        m.status = *status;
    }
    if (const auto p = optionalText(json, QStringLiteral("priority"))) {
        const auto priority = transferPriorityFromName(*p);
        if (!priority) fail(QStringLiteral("unknown priority \"%1\"").arg(*p));
        m.priority = *priority;
    }
    m.errorMessage = optionalText(json, QStringLiteral("errorMessage"));
    m.speedBytesPerSecond = optionalWholeNumber(json, QStringLiteral("speedBytesPerSecond"), 0);
    m.queuedAt = optionalDate(json, QStringLiteral("queuedAt"));
    m.startedAt = optionalDate(json, QStringLiteral("startedAt"));
    m.completedAt = optionalDate(json, QStringLiteral("completedAt"));
    // A record without the retry keys is retried on failure, with a count of 0 and a limit of 3.
    m.retryOnFailure = optionalBool(json, QStringLiteral("retryOnFailure"), true);
    m.retryCount = optionalWholeNumber(json, QStringLiteral("retryCount"), 0);
    m.maxRetries = optionalWholeNumber(json, QStringLiteral("maxRetries"), 3);
    m.overwriteExisting = optionalBool(json, QStringLiteral("overwriteExisting"), false);
    m.isResume = optionalBool(json, QStringLiteral("isResume"), false);
    m.originalTransferId = optionalText(json, QStringLiteral("originalTransferId"));
    return m;
}

QString TransferModel::toString() const
{
    // Meant for reading, not parsing: values are not quoted or escaped, so a path containing a
    // comma looks like two parts.
    QStringList parts{
        QStringLiteral("id: ") + id,
        QStringLiteral("serverId: ") + serverId,
        QStringLiteral("direction: ") + transferDirectionName(direction),
        QStringLiteral("localPath: ") + localPath,
        QStringLiteral("remotePath: ") + remotePath,
        QStringLiteral("fileName: ") + fileName,
        QStringLiteral("totalBytes: ") + QString::number(totalBytes),
        QStringLiteral("transferredBytes: ") + QString::number(transferredBytes),
        QStringLiteral("status: ") + transferStatusName(status),
        QStringLiteral("priority: ") + transferPriorityName(priority),
        QStringLiteral("errorMessage: ") + textOf(errorMessage),
        QStringLiteral("speedBytesPerSecond: ") + QString::number(speedBytesPerSecond),
        QStringLiteral("queuedAt: ") + textOf(queuedAt),
        QStringLiteral("startedAt: ") + textOf(startedAt),
        QStringLiteral("completedAt: ") + textOf(completedAt),
        QStringLiteral("retryOnFailure: ") + textOf(retryOnFailure),
        QStringLiteral("retryCount: ") + QString::number(retryCount),
        QStringLiteral("maxRetries: ") + QString::number(maxRetries),
        QStringLiteral("overwriteExisting: ") + textOf(overwriteExisting),
        QStringLiteral("isResume: ") + textOf(isResume),
        QStringLiteral("originalTransferId: ") + textOf(originalTransferId),
    };
    return QStringLiteral("TransferModel(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Lets records be keys in QHash and QSet. Records that compare equal must hash equal, so a change
// to the equality must be matched here.
size_t qHash(const TransferModel &m, size_t seed)
{
    // An unset time counts as -1. A clash with a real time of that value would only cost a hash
    // collision, not a wrong match.
    auto time = [](const std::optional<IsoDateTime> &t) { return t ? t->microsecondsSinceEpoch() : qint64(-1); };
    // Optional texts go in as value and presence flag, which keeps an unset message apart from an
    // empty one. The enums are hashed as their integers.
    return qHashMulti(seed, m.id, m.serverId, int(m.direction), m.localPath, m.remotePath, m.fileName, m.totalBytes,
                      m.transferredBytes, int(m.status), int(m.priority), m.errorMessage.value_or(QString()),
                      m.errorMessage.has_value(), m.speedBytesPerSecond, time(m.queuedAt), time(m.startedAt),
                      time(m.completedAt), m.retryOnFailure, m.retryCount, m.maxRetries, m.overwriteExisting,
                      m.isResume, m.originalTransferId.value_or(QString()), m.originalTransferId.has_value());
}
