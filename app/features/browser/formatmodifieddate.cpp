/*
 * Words a modification time relative to now for the first week and as a plain date after that,
 * with formatNumericDate taking the date's form from a fixed pattern or the locale's own short
 * format.
 */
#include "formatmodifieddate.h"

#include "l10n/l10n.h"

#include <QHash>

QString formatNumericDate(const QDate &date, const QLocale &locale)
{
    // The numeric year-month-day patterns of the supported languages.
    static const QHash<QLocale::Language, QString> patterns{
        {QLocale::English, QStringLiteral("M/d/yyyy")},      {QLocale::Spanish, QStringLiteral("d/M/yyyy")},
        {QLocale::French, QStringLiteral("dd/MM/yyyy")},     {QLocale::Italian, QStringLiteral("d/M/yyyy")},
        {QLocale::Japanese, QStringLiteral("yyyy/M/d")},     {QLocale::Dutch, QStringLiteral("d-M-yyyy")},
        {QLocale::Portuguese, QStringLiteral("dd/MM/yyyy")}, {QLocale::Chinese, QStringLiteral("yyyy/M/d")},
    };
    QString pattern = patterns.value(locale.language());
    if (pattern.isEmpty()) {
        // Other languages: their short form with the full year.
        pattern = locale.dateFormat(QLocale::ShortFormat);
        // Without the check, a pattern that already has yyyy would end up with eight letters, as
        // both yy pairs are replaced.
        if (!pattern.contains(QLatin1String("yyyy"))) pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return locale.toString(date, pattern);
}

QString formatModifiedDate(const QDateTime &date, const QDateTime &now, const QLocale &locale)
{
    const qint64 microseconds = date.msecsTo(now) * 1000;
    // Counts full 24-hour spans, not calendar days: 30 hours give 1, and 6 days 23 hours give 6.
    const qint64 days = microseconds / 86'400'000'000LL; // cut towards zero
    if (days <= 0) return qtTrId("file_modifiedToday");
    if (days == 1) return qtTrId("file_modifiedYesterday");
    if (days < 7) return l10n::text("file_modifiedDaysAgo", {{QStringLiteral("count"), days}});
    return formatNumericDate(date.toLocalTime().date(), locale);
}
