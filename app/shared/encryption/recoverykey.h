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

// Two unrelated keys come from the recovery key, so that what the account
// service keeps cannot open what it also keeps: HKDF-SHA-256 over the key
// bytes with its own label each.
inline constexpr char wrapLabel[] = "varnex-recovery-wrap";
inline constexpr char verifyLabel[] = "varnex-recovery-verify";

// Wraps the vault key; never leaves the device.
QByteArray wrappingKey(const QString &text);

// Standard Base64 of the verifier: what the account service checks and stores.
QString hash(const QString &text);

} // namespace RecoveryKey
