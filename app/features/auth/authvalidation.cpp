/*
 * Pure checks on form field texts. A check tests its rules in order and gives the message key of
 * the first one broken. No state is kept, so the functions can run in any order; confirmation is
 * the one check that needs a second field. formatRecoveryKey judges nothing, it only reshapes the
 * text.
 */
#include "authvalidation.h"

#include <QList>

namespace AuthValidation {

QString email(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty()) return QStringLiteral("validation_emailRequired");
    if (!value.contains(QLatin1Char('@'))) return QStringLiteral("validation_emailInvalid");
    return {};
}

QString password(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("validation_passwordRequired") : QString();
}

QString newPassword(const QString &text)
{
    if (text.isEmpty()) return QStringLiteral("validation_passwordRequired");
    // Characters as the user counts them, not UTF-16 units.
    if (text.toUcs4().size() < minimumPasswordLength) return QStringLiteral("validation_passwordTooShort");
    return {};
}

QString confirmation(const QString &text, const QString &newPassword)
{
    if (text.isEmpty()) return QStringLiteral("validation_passwordConfirmRequired");
    if (text != newPassword) return QStringLiteral("validation_passwordsMismatch");
    return {};
}

QString recoveryKey(const QString &text)
{
    QString value = text.trimmed();
    if (value.isEmpty()) return QStringLiteral("validation_recoveryKeyRequired");
    // Only dashes are taken out: a key typed in groups of four has 7 dashes, so 39 characters come
    // down to 32. Which characters they are is not checked.
    value.remove(QLatin1Char('-'));
    if (value.size() != recoveryKeyLength) return QStringLiteral("validation_recoveryKeyInvalid");
    return {};
}

QString formatRecoveryKey(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    digits.remove(QLatin1Char(' '));
    digits = digits.toUpper().left(recoveryKeyLength);
    QString formatted;
    formatted.reserve(digits.size() + digits.size() / 4);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A dash is written only ahead of a further character, so "abcd" gives "ABCD" and "abcde"
        // gives "ABCD-E".
        if (i > 0 && i % 4 == 0) formatted += QLatin1Char('-');
        formatted += digits.at(i);
    }
    return formatted;
}

} // namespace AuthValidation
