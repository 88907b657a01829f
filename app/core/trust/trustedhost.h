#pragma once
// One server identity accepted on this device, as kept in box "known_hosts":
// key  <wire kind>:<host in lower case>:<port>   (ssh:192.0.2.10:22)
// value {"host", "port", "kind", "fingerprint", "acceptedAt", "label"}
// The host inside the value keeps the letter case the engine reported.
#include "base/utils/time/isodatetime.h"
#include "trustkind.h"

#include <QString>
#include <QVariant>
#include <optional>

struct TrustedHost
{
    QString host;
    quint16 port = 0;
    TrustKind kind = TrustKind::hostKey;
    QString fingerprint;
    IsoDateTime acceptedAt;       // local time
    std::optional<QString> label; // key type of a host key, subject of a certificate

    bool operator==(const TrustedHost &) const = default;

    static QString storageKey(TrustKind kind, const QString &host, quint16 port);
    QString storageKey() const { return storageKey(kind, host, port); }

    QVariantMap toStoredValue() const;
    // None unless the value is a map with a text "host", an integer "port" and
    // a text "fingerprint". A missing "kind" is a host key; a missing or
    // unreadable "acceptedAt" is `readAt`; "label" may be absent.
    static std::optional<TrustedHost> fromStoredValue(const QVariant &value, const IsoDateTime &readAt);
};
