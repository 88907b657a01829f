// Fingerprints and digests shown to users and used as keys.
#pragma once

#include <string>
#include <string_view>

typedef struct x509_st X509;

namespace relaycore {

// Certificate fingerprint: SHA-256 of the DER form as upper-case hex pairs
// joined by ":" ("AB:CD:..."), the form `openssl x509 -fingerprint -sha256`
// and browsers show.
std::string certificateFingerprint(X509 *cert);
// One-line RFC 2253 form of the subject / issuer ("CN=example.org,O=...").
std::string certificateSubject(X509 *cert);
std::string certificateIssuer(X509 *cert);
std::string sha256Hex(std::string_view data);

} // namespace relaycore
