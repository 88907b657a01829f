#pragma once
// Recovery keys: 16 random bytes shown as 8 dash-joined groups of 4
// upper-case hexadecimal digits. Parsing is lenient about dashes and case.
#include <QByteArray>
#include <QString>

namespace RecoveryKey {

QString generate();

// Removes every "-", upper-cases, reads pairs of hexadecimal digits (an odd
// last digit is ignored). Throws EncryptionException on a non-hexadecimal pair.
QByteArray parse(const QString &text);

// SHA-256 of the key bytes: the key that wraps the vault key.
QByteArray wrappingKey(const QString &text);

// Standard Base64 of the same SHA-256: what the account service stores.
QString hash(const QString &text);

} // namespace RecoveryKey
