#pragma once
// The two kinds of server identity and their wire names, used alike in the
// "known_hosts" keys, the stored values and the engine calls.
#include <QString>

enum class TrustKind { hostKey, certificate };

// "ssh" for a host key, "tls" for a certificate.
QString trustKindWireName(TrustKind kind);
// Anything but "tls" reads as a host key.
TrustKind trustKindFromWireName(const QString &wireName);
