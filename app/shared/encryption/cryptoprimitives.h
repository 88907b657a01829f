#pragma once
// The standard primitives the vault is built from, as plain functions over
// bytes. Each throws CryptoError when the library refuses its input; none of
// them keeps state.
#include <QByteArray>
#include <stdexcept>

class CryptoError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace VaultCrypto {

inline constexpr int nonceLength = 12;
inline constexpr int tagLength = 16;

// Argon2id (RFC 9106, version 0x13). libargon2 refuses salts under 8 bytes.
QByteArray argon2id(const QByteArray &password, const QByteArray &salt, quint32 iterations, quint32 memoryKiB,
                    quint32 parallelism, int length, const QByteArray &secret = {},
                    const QByteArray &associatedData = {});

// HKDF with HMAC-SHA-256 (RFC 5869); an empty salt means HashLen zero bytes.
QByteArray hkdfSha256(const QByteArray &inputKey, const QByteArray &salt, const QByteArray &info, int length);

QByteArray pbkdf2HmacSha256(const QByteArray &password, const QByteArray &salt, int iterations, int length);

QByteArray sha256(const QByteArray &data);

// Bytes from the operating system's secure generator (through OpenSSL's DRBG).
QByteArray randomBytes(int count);

// AES-256-GCM with a 12-byte nonce and a 16-byte tag. The sealed form is
// nonce || ciphertext || tag.
QByteArray aesGcmSeal(const QByteArray &key, const QByteArray &nonce, const QByteArray &plainText,
                      const QByteArray &associatedData);
// Opens nonce || ciphertext || tag; throws CryptoError when the tag does not match.
QByteArray aesGcmOpen(const QByteArray &key, const QByteArray &sealed, const QByteArray &associatedData);

// Overwrites the bytes before they are released.
void wipe(QByteArray &bytes);

} // namespace VaultCrypto
