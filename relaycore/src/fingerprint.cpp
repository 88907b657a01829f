/*
 * Turns certificates and raw bytes into text: SHA-256 digests as hex, and subject and issuer names
 * through one shared helper, nameText. The functions share no state, and a null certificate gives
 * an empty fingerprint.
 */
#include "fingerprint.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <memory>

namespace relaycore {

namespace {
std::string nameText(const X509_NAME *name)
{
    if (!name) return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // With the MSB flag cleared, letters outside ASCII stay readable instead of becoming backslash
    // escapes.
    if (!bio || X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) < 0) return {};
    char *data = nullptr;
    long len = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, so they are copied before it is freed on return.
    return std::string(data, static_cast<size_t>(len));
}
} // namespace

std::string certificateFingerprint(X509 *cert)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!cert || X509_digest(cert, EVP_sha256(), md, &len) != 1) return {};
    std::string out;
    // Room for ":AB" and the closing NUL.
    char buf[4];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, i ? ":%02X" : "%02X", md[i]);
        out += buf;
    }
    return out;
}

std::string certificateSubject(X509 *cert) { return nameText(X509_get_subject_name(cert)); }

std::string certificateIssuer(X509 *cert) { return nameText(X509_get_issuer_name(cert)); }

std::string sha256Hex(std::string_view data)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    std::string out;
    char buf[3];
    for (unsigned int i = 0; i < len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", md[i]);
        out += buf;
    }
    return out;
}

} // namespace relaycore
