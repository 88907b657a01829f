/*
 * Translates identity kinds to wire names and back; both kinds survive the round trip.
 */
#include "trustkind.h"

QString trustKindWireName(TrustKind kind)
{
    return kind == TrustKind::certificate ? QStringLiteral("tls") : QStringLiteral("ssh");
}

TrustKind trustKindFromWireName(const QString &wireName)
{
    return wireName == QLatin1String("tls") ? TrustKind::certificate : TrustKind::hostKey;
}
