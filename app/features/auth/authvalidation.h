#pragma once
// The field checks of the sign-in screens. Each gives the catalogue key of
// the message to show under the field, or an empty text when the value is
// acceptable. Screens translate the key (qsTrId), so a language change
// re-translates a shown message.
#include <QString>

namespace AuthValidation {

// At least this many characters for a new password.
inline constexpr int minimumPasswordLength = 12;
// Characters of a recovery key without its dashes.
inline constexpr int recoveryKeyLength = 32;

QString email(const QString &text);
// The password of a sign-in or the current password: only required.
QString password(const QString &text);
// A new password (registration, recovery, change): required, long enough.
QString newPassword(const QString &text);
QString confirmation(const QString &text, const QString &newPassword);
QString recoveryKey(const QString &text);

// The recovery key as it is shown while typed: without spaces and dashes, in
// upper case, at most 32 characters, with a dash after every fourth one.
QString formatRecoveryKey(const QString &text);

} // namespace AuthValidation
