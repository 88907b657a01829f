/*
 * Wraps libargon2 and OpenSSL for key derivation, hashing, random bytes and AES-256-GCM on
 * QByteArray, and throws CryptoError when a library call fails. aesGcmSeal() and aesGcmOpen()
 * share one layout: nonce, ciphertext, tag. No state is kept between calls, and secret working
 * copies are cleared through wipe(), which depends on how QByteArray shares its buffers.
 */
#include "cryptoprimitives.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <memory>
#include <string>

namespace VaultCrypto {

namespace {

// The non-const overload goes through data(), which detaches a shared array, so writing never
// reaches another holder's bytes. The const one leaves the sharing alone.
unsigned char *bytes(QByteArray &a) { return reinterpret_cast<unsigned char *>(a.data()); }
const unsigned char *bytes(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

// Lets unique_ptr free the context on every path, including the throws in the middle of sealing
// and opening.
struct CipherCtxFree
{
    void operator()(EVP_CIPHER_CTX *c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// OpenSSL takes the key and nonce as bare pointers without lengths, so a short array would be read
// past its end.
void checkKey(const QByteArray &key, const QByteArray &nonce)
{
    if (key.size() != 32) throw CryptoError("AES-256-GCM needs a 32-byte key");
    if (nonce.size() != nonceLength) throw CryptoError("AES-256-GCM needs a 12-byte nonce");
}

} // namespace

// Uses the context interface because the simple argon2 functions take neither a secret nor
// associated data. libargon2 itself rejects parameters out of range: memoryKiB must be at least 8
// times parallelism, so 4 lanes need 32 or more.
QByteArray argon2id(const QByteArray &password, const QByteArray &salt, quint32 iterations, quint32 memoryKiB,
                    quint32 parallelism, int length, const QByteArray &secret, const QByteArray &associatedData)
{
    QByteArray out(length, Qt::Uninitialized);
    // argon2_context takes non-const buffers; it only reads them (no ARGON2_FLAG_CLEAR_*).
    QByteArray pwd = password, slt = salt, sec = secret, ad = associatedData;
    argon2_context ctx{};
    ctx.out = bytes(out);
    ctx.outlen = quint32(length);
    // bytes() detaches pwd from the caller's array here. That makes it a private copy, which
    // wipe(pwd) can clear below without touching the caller's password.
    ctx.pwd = pwd.isEmpty() ? nullptr : bytes(pwd);
    ctx.pwdlen = quint32(pwd.size());
    ctx.salt = slt.isEmpty() ? nullptr : bytes(slt);
    ctx.saltlen = quint32(slt.size());
    ctx.secret = sec.isEmpty() ? nullptr : bytes(sec);
    ctx.secretlen = quint32(sec.size());
    ctx.ad = ad.isEmpty() ? nullptr : bytes(ad);
    ctx.adlen = quint32(ad.size());
    ctx.t_cost = iterations;
    ctx.m_cost = memoryKiB;
    ctx.lanes = parallelism;
    ctx.threads = parallelism;
    ctx.version = ARGON2_VERSION_13;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    const int rc = argon2_ctx(&ctx, Argon2_id);
    wipe(pwd);
    if (rc != ARGON2_OK) {
        wipe(out);
        throw CryptoError(std::string("Argon2id failed: ") + argon2_error_message(rc));
    }
    return out;
}

// Runs extract and expand in one call. HKDF with SHA-256 can give at most 255 × 32 = 8160 bytes; a
// longer request fails in the derive step.
QByteArray hkdfSha256(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, int length)
{
    EVP_KDF *kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    if (!kdf) throw CryptoError("HKDF is not available");
    EVP_KDF_CTX *ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so this one can go at once, also when
    // creating the context failed.
    EVP_KDF_free(kdf);
    if (!ctx) throw CryptoError("HKDF context could not be created");

    QByteArray key = inputKey, s = salt, i = info;
    char digest[] = "SHA256";
    // Room for the digest, key, salt, info and the end marker. Another parameter needs a larger
    // array.
    OSSL_PARAM params[5];
    int n = 0;
    params[n++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    // key.data() detaches the copy from inputKey, so wiping it later leaves the caller's key
    // intact.
    params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, key.data(), size_t(key.size()));
    // No salt set is the RFC's "HashLen zeros": HMAC pads the empty key with zeros.
    if (!s.isEmpty()) params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, s.data(), size_t(s.size()));
    if (!i.isEmpty()) params[n++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, i.data(), size_t(i.size()));
    params[n] = OSSL_PARAM_construct_end();

    QByteArray out(length, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, bytes(out), size_t(length), params);
    EVP_KDF_CTX_free(ctx);
    wipe(key);
    if (ok != 1) throw CryptoError("HKDF failed");
    return out;
}

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(), bytes(salt), salt.size(), iterations, EVP_sha256(),
                          length, bytes(out)) != 1)
        throw CryptoError("PBKDF2 failed");
    return out;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    // The buffer is fixed at 32 bytes, the SHA-256 digest size, and the reported length is checked
    // against it.
    if (EVP_Digest(data.constData(), size_t(data.size()), bytes(out), &len, EVP_sha256(), nullptr) != 1 || len != 32)
        throw CryptoError("SHA-256 failed");
    return out;
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    // The buffer starts uninitialised, so a failure has to throw: returning it would pass off
    // leftover memory as random bytes.
    if (RAND_bytes(bytes(out), count) != 1) throw CryptoError("The secure random generator failed");
    return out;
}

// Returns nonce + ciphertext + tag in one array. The caller chooses the nonce and must never use
// the same one twice with a key, as GCM's protection depends on that. The associated data is
// authenticated but not stored, so the same bytes are needed again to open the result.
QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plainText,
                      const QByteArray &associatedData)
{
    checkKey(key, nonce);
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    // Set up in two steps: the cipher first, then the nonce length, and only then the key and
    // nonce, which are read using that length.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        throw CryptoError("AES-256-GCM could not be set up");
    int len = 0;
    // A null output pointer tells OpenSSL to authenticate these bytes without encrypting them.
    // They must come before the plaintext.
    if (!associatedData.isEmpty() &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), associatedData.size()) != 1)
        throw CryptoError("AES-256-GCM failed");

    // GCM ciphertext is as long as its plaintext. For 5 bytes of text the nonce fills offsets 0 to
    // 11, the ciphertext 12 to 16, and the tag starts at 17.
    QByteArray out(nonceLength + plainText.size() + tagLength, Qt::Uninitialized);
    memcpy(out.data(), nonce.constData(), nonceLength);
    unsigned char *ct = bytes(out) + nonceLength;
    int written = 0;
    if (!plainText.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), ct, &len, bytes(plainText), plainText.size()) != 1)
            throw CryptoError("AES-256-GCM failed");
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), ct + written, &len) != 1) throw CryptoError("AES-256-GCM failed");
    written += len;
    // The length is checked before the tag is written at ct + written, so the tag lands exactly in
    // the space reserved at the end.
    if (written != plainText.size() ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagLength, ct + written) != 1)
        throw CryptoError("AES-256-GCM failed");
    return out;
}

QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &associatedData)
{
    // Must precede the slicing below. Input of exactly nonce plus tag length is accepted: it is a
    // sealed empty text.
    if (sealed.size() < nonceLength + tagLength) throw CryptoError("the encrypted data is too short");
    const QByteArray nonce = sealed.left(nonceLength);
    // Not const, because the control call that sets the tag takes a non-const pointer.
    QByteArray tag = sealed.right(tagLength);
    const QByteArray cipherText = sealed.mid(nonceLength, sealed.size() - nonceLength - tagLength);
    checkKey(key, nonce);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceLength, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1)
        throw CryptoError("AES-256-GCM could not be set up");
    int len = 0;
    if (!associatedData.isEmpty() &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(associatedData), associatedData.size()) != 1)
        throw CryptoError("AES-256-GCM failed");
    QByteArray out(cipherText.size(), Qt::Uninitialized);
    int written = 0;
    if (!cipherText.isEmpty()) {
        if (EVP_DecryptUpdate(ctx.get(), bytes(out), &len, bytes(cipherText), cipherText.size()) != 1)
            throw CryptoError("AES-256-GCM failed");
        written = len;
    }
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagLength, tag.data()) != 1)
        throw CryptoError("AES-256-GCM failed");
    // Only this call compares the tag. Until it succeeds, out holds unverified plaintext, so on
    // failure it is wiped and never returned.
    if (EVP_DecryptFinal_ex(ctx.get(), bytes(out) + written, &len) != 1) {
        wipe(out);
        throw CryptoError("message authentication failed (wrong key or changed data)");
    }
    return out;
}

// Leaves the array empty in either case, but overwrites the bytes only when this array is their
// sole holder. Calling data() on a shared buffer would detach it first, and the overwrite would
// hit a fresh copy instead of the original.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty() && !bytes.isDetached()) {
        // Another copy shares the buffer; it wipes its own when it goes.
        bytes.clear();
        return;
    }
    // OPENSSL_cleanse rather than memset, which a compiler may drop when the buffer isn't read
    // again.
    if (!bytes.isEmpty()) OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

} // namespace VaultCrypto
