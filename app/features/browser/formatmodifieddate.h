#pragma once
// The "modified" text of the file lists: "Today", "Yesterday", "{n} days ago"
// for 2 to 6 days, then the date in the numeric year-month-day form of the UI
// locale. A time in the future (a server clock ahead of ours) counts as today.
#include <QDateTime>
#include <QLocale>
#include <QString>

QString formatModifiedDate(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime(),
                           const QLocale &locale = QLocale());

// The date alone in the locale's numeric year-month-day form ("6/10/2024" in English).
QString formatNumericDate(const QDate &date, const QLocale &locale = QLocale());
