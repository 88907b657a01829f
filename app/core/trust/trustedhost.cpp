/*
 * Converts an accepted identity to and from its stored map and builds its storage key. Writer and
 * reader must agree on the member names. Reading refuses a record without a usable host, port or
 * fingerprint, but replaces other unusable members with defaults.
 */
#include "trustedhost.h"

#include <cmath>

// Lower-casing the host gives "Example.org" and "example.org" one shared entry for the same kind
// and port.
QString TrustedHost::storageKey(TrustKind kind, const QString &host, quint16 port)
{
    return trustKindWireName(kind) + QLatin1Char(':') + host.toLower() + QLatin1Char(':') + QString::number(port);
}

QVariantMap TrustedHost::toStoredValue() const
{
    QVariantMap value;
    value.insert(QStringLiteral("host"), host);
    value.insert(QStringLiteral("port"), int(port)); // stored as a plain integer
    value.insert(QStringLiteral("kind"), trustKindWireName(kind));
    value.insert(QStringLiteral("fingerprint"), fingerprint);
    value.insert(QStringLiteral("acceptedAt"), acceptedAt.toIsoString());
    // Without a label a null is written, so the member is still present; fromStoredValue sees no
    // text there and leaves the label empty.
    value.insert(QStringLiteral("label"), label ? QVariant(*label) : QVariant::fromValue(nullptr));
    return value;
}

namespace {
bool isText(const QVariant &v) { return v.typeId() == QMetaType::QString; }

std::optional<int> integerOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qlonglong n = v.toLongLong();
        if (n < INT_MIN || n > INT_MAX) return std::nullopt;
        return static_cast<int>(n);
    }
    case QMetaType::Double: {
        // JSON readers may hand whole numbers over as reals.
        const double d = v.toDouble();
        // 22.0 becomes 22, while 22.5, NaN and infinity give nullopt. The range test must come
        // before the cast, which is undefined for values int cannot hold.
        if (!std::isfinite(d) || std::trunc(d) != d || d < INT_MIN || d > INT_MAX) return std::nullopt;
        return static_cast<int>(d);
    }
    default: return std::nullopt;
    }
}
} // namespace

std::optional<TrustedHost> TrustedHost::fromStoredValue(const QVariant &value, const IsoDateTime &readAt)
{
    if (value.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariantMap map = value.toMap();
    const QVariant host = map.value(QStringLiteral("host"));
    const QVariant fingerprint = map.value(QStringLiteral("fingerprint"));
    const std::optional<int> port = integerOf(map.value(QStringLiteral("port")));
    if (!isText(host) || !isText(fingerprint) || !port || *port < 0 || *port > 65535) return std::nullopt;

    TrustedHost t;
    t.host = host.toString();
    t.port = static_cast<quint16>(*port); // range checked above
    t.fingerprint = fingerprint.toString();
    const QVariant kind = map.value(QStringLiteral("kind"));
    // Only a kind that is not text falls back here; the meaning of any text is left to
    // trustKindFromWireName.
    t.kind = isText(kind) ? trustKindFromWireName(kind.toString()) : TrustKind::hostKey;
    const QVariant acceptedAt = map.value(QStringLiteral("acceptedAt"));
    const std::optional<IsoDateTime> parsed =
        isText(acceptedAt) ? IsoDateTime::parse(acceptedAt.toString()) : std::nullopt;
    // An unreadable date does not cost the user the accepted identity. The substitute is not
    // written back here, so another read with a different readAt gives a different time.
    t.acceptedAt = parsed ? *parsed : readAt;
    const QVariant label = map.value(QStringLiteral("label"));
    if (isText(label)) t.label = label.toString();
    return t;
}
