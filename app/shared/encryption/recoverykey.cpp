/*
 * Turns random bytes into a recovery key that can be typed, and typed text back into keys.
 * wrappingKey() and hash() both run derive(), which parses the text and applies HKDF; just the
 * label differs. Bad text ends in an EncryptionException.
 */
#include "recoverykey.h"

#include "cryptoprimitives.h"
#include "encryptionexception.h"

#include <QStringList>

namespace RecoveryKey {

namespace {
// Knows upper-case digits alone, so parse() upper-cases first. 'B' gives 66 - 65 + 10 = 11.
int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    return -1;
}
} // namespace

QString generate()
{
    const QString hex = QString::fromLatin1(VaultCrypto::randomBytes(16).toHex()).toUpper();
    QStringList groups;
    for (int i = 0; i < hex.size(); i += 4) groups << hex.mid(i, 4);
    return groups.join(QLatin1Char('-'));
}

QByteArray parse(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    digits = digits.toUpper();
    QByteArray out;
    out.reserve(digits.size() / 2);
    // "4F-a" becomes "4FA": the pair "4F" gives 4 << 4 | 15 = 79, and the "A" is left over.
    for (int i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = hexValue(digits.at(i));
        const int lo = hexValue(digits.at(i + 1));
        if (hi < 0 || lo < 0) throw EncryptionException(QStringLiteral("Invalid recovery key format"));
        out.append(char(hi << 4 | lo));
    }
    return out;
}

namespace {
QByteArray derive(const QString &text, const char *label)
{
    QByteArray bytes = parse(text);
    // Text such as "" or "--" parses to no bytes without throwing, so it is refused here.
    if (bytes.isEmpty()) throw EncryptionException(QStringLiteral("Invalid recovery key format"));
    QByteArray key = VaultCrypto::hkdfSha256(bytes, {}, QByteArray(label), 32);
    VaultCrypto::wipe(bytes);
    return key;
}
} // namespace

QByteArray wrappingKey(const QString &text) { return derive(text, wrapLabel); }

QString hash(const QString &text)
{
    QByteArray verifier = derive(text, verifyLabel);
    const QString encoded = QString::fromLatin1(verifier.toBase64());
    VaultCrypto::wipe(verifier);
    return encoded;
}

} // namespace RecoveryKey
