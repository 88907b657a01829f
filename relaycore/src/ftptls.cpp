/*
 * Decides during the TLS handshake whether an FTPS server's certificate is accepted.
 * installCertificateCheck gives OpenSSL a store of root certificates and registers
 * verifyCertificate, which is then called with the same TlsCheck. The callback compares the leaf's
 * fingerprint with the pinned one first, and verifies chain and host name only when no pin
 * contradicts it. OpenSSL gets back just 0 or 1, so the full reason for a refusal is left in
 * TlsCheck::failure.
 */
#include "ftptls.h"

#include "fingerprint.h"
#include "ftpsession.h"
#include "json.h"
#include "truststore.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

namespace relaycore {

namespace {
bool isIpAddress(const std::string &host)
{
    // 16 bytes hold an IPv6 address, the larger of the two forms; only the success of the parse is
    // used.
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

int verifyCertificate(X509_STORE_CTX *ctx, void *arg)
{
    auto *check = static_cast<TlsCheck *>(arg);
    X509 *leaf = X509_STORE_CTX_get0_cert(ctx);
    if (!leaf) {
        check->failure = EngineError(code::ProtocolError, "The server at " + check->endpoint + " sent no certificate");
        return 0;
    }
    const std::string fingerprint = certificateFingerprint(leaf);
    const auto pinned = TrustStore::instance().lookup(TrustKind::Certificate, check->host, check->port);

    auto details = [&](const std::string &reason) {
        JsonObject json;
        json.add("host", check->host).add("port", int64_t(check->port)).add("fingerprint", fingerprint);
        if (pinned) json.add("expected", *pinned);
        json.addIfSet("subject", certificateSubject(leaf));
        json.addIfSet("issuer", certificateIssuer(leaf));
        json.addIfSet("reason", reason);
        return json.text();
    };

    // This comes before the chain check, so a certificate that a known authority signed still
    // cannot replace a pinned one.
    if (pinned && *pinned != fingerprint) {
        check->failure = EngineError(code::CertMismatch,
                                     "The certificate of " + check->endpoint + " has changed: expected " + *pinned +
                                         ", the server presented " + fingerprint,
                                     details("The certificate differs from the one accepted before"));
        // No verification has run yet, so the refusal has to set an error of its own.
        X509_STORE_CTX_set_error(ctx, X509_V_ERR_APPLICATION_VERIFICATION);
        return 0;
    }

    X509_VERIFY_PARAM *param = X509_STORE_CTX_get0_param(ctx);
    // Certificates list IP addresses and DNS names as different kinds of entry, so each needs its
    // own parameter.
    if (isIpAddress(check->host))
        X509_VERIFY_PARAM_set1_ip_asc(param, check->host.c_str());
    else
        X509_VERIFY_PARAM_set1_host(param, check->host.c_str(), 0);
    if (X509_verify_cert(ctx) == 1) return 1;
    if (pinned) {
        // The failed verification left its error in the context; it is cleared because the
        // matching pin outweighs it, as with a self-signed certificate accepted earlier.
        X509_STORE_CTX_set_error(ctx, X509_V_OK);
        return 1;
    }
    int err = X509_STORE_CTX_get_error(ctx);
    std::string reason = X509_verify_cert_error_string(err);
    check->failure = EngineError(
        code::CertUntrusted,
        "The certificate of " + check->endpoint + " is not trusted (" + reason + "): " + fingerprint, details(reason));
    return 0;
}
} // namespace

CURLcode installCertificateCheck(CURL *, void *sslCtx, void *tlsCheck)
{
    auto *ctx = static_cast<SSL_CTX *>(sslCtx);
    auto *check = static_cast<TlsCheck *>(tlsCheck);
    // The roots are loaded once per TlsCheck and used again for its later contexts.
    if (!check->roots) {
        X509_STORE *store = X509_STORE_new();
        if (!store) return CURLE_OUT_OF_MEMORY;
        check->roots.reset(store, X509_STORE_free);
        X509_STORE_set_default_paths(store);
    }
    // The set1 form takes its own reference, so check->roots keeps its share when the context is
    // freed.
    SSL_CTX_set1_cert_store(ctx, check->roots.get());
    // VERIFY_PEER makes OpenSSL abort the handshake when our check says no;
    // curl's own checks are off, this callback decides alone.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_cert_verify_callback(ctx, verifyCertificate, tlsCheck);
    return CURLE_OK;
}

} // namespace relaycore
