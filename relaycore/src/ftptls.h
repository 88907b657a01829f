// The FTPS certificate check, run by OpenSSL during the handshake (so a
// failure stops the connection before any login is sent):
//   pinned for (tls, host, port) with another fingerprint -> CERT_MISMATCH;
//   verifies against the system's authorities for the host name -> pass;
//   pinned with the same fingerprint -> pass;
//   otherwise -> CERT_UNTRUSTED with subject, issuer and the reason.
#pragma once

#include <curl/curl.h>

namespace relaycore {

// CURLOPT_SSL_CTX_FUNCTION; its data pointer is the session's TlsCheck.
CURLcode installCertificateCheck(CURL *curl, void *sslCtx, void *tlsCheck);

} // namespace relaycore
