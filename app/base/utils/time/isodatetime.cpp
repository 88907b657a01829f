/*
 * Keeps an instant as microseconds since the epoch, with a flag that selects UTC or local time for
 * its text but never shifts the count. Calendar work goes through QDateTime, which stops at
 * milliseconds, so the last three fraction digits travel beside it: parse adds them after the
 * conversion and toIsoString takes them from m_us again. Both sides must split the count in the
 * same way for text to survive a round trip.
 */
#include "isodatetime.h"

#include <QRegularExpression>
#include <chrono>

namespace {

// C++ division rounds toward zero, which is wrong for times before 1970. With -1 microsecond,
// floorDiv by 1000 gives -1 and floorMod gives 999, so the fraction prints as 999999.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

QString pad(qint64 value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

QString yearText(int year)
{
    // Years outside four digits get a sign and six digits: 12345 becomes "+012345".
    if (year >= 0 && year <= 9999) return pad(year, 4);
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(std::abs(year), 6);
}

} // namespace

IsoDateTime IsoDateTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return fromMicroseconds(std::chrono::duration_cast<std::chrono::microseconds>(since).count(), false);
}

IsoDateTime IsoDateTime::fromMicroseconds(qint64 microsecondsSinceEpoch, bool utc)
{
    IsoDateTime t;
    t.m_us = microsecondsSinceEpoch;
    t.m_utc = utc;
    return t;
}

IsoDateTime IsoDateTime::fromDateTime(const QDateTime &dateTime)
{
    return fromMicroseconds(dateTime.toMSecsSinceEpoch() * 1000, dateTime.timeSpec() == Qt::UTC);
}

QDateTime IsoDateTime::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_us, 1000), m_utc ? Qt::UTC : Qt::LocalTime);
}

QString IsoDateTime::toIsoString() const
{
    const QDateTime dt = toDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    const qint64 fraction = qint64(t.msec()) * 1000 + floorMod(m_us, 1000);
    QString text = yearText(d.year()) + QLatin1Char('-') + pad(d.month(), 2) + QLatin1Char('-') + pad(d.day(), 2) +
                   QLatin1Char('T') + pad(t.hour(), 2) + QLatin1Char(':') + pad(t.minute(), 2) + QLatin1Char(':') +
                   pad(t.second(), 2) + QLatin1Char('.') + pad(fraction, 6);
    if (m_utc) text += QLatin1Char('Z');
    return text;
}

std::optional<IsoDateTime> IsoDateTime::parse(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    // Groups 1 to 3 hold the date, 4 to 7 the time and fraction, 8 the whole zone, and 9 to 11 the
    // sign, hours and minutes of an offset.
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;

    const int year = m.captured(1).toInt();
    const QDate date(year, m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // The fraction is padded or cut to six digits, not rounded: "5" becomes 500000 and "1234567"
    // becomes 123456. Without a fraction it is 0.
    QString digits = m.captured(7).left(6);
    while (digits.size() < 6) digits += QLatin1Char('0');
    const qint64 micro = digits.toLongLong();
    const QTime time(hour, minute, second, int(micro / 1000));
    // The pattern checks digits, not ranges, so hour 24 or second 60 is refused here.
    if (!time.isValid()) return std::nullopt;

    const bool zoned = !m.captured(8).isEmpty();
    if (!zoned) {
        const QDateTime local(date, time, Qt::LocalTime);
        // Of 123456 microseconds, 123 milliseconds are already in the time and the other 456 are
        // added here.
        return fromMicroseconds(local.toMSecsSinceEpoch() * 1000 + micro % 1000, false);
    }
    qint64 offsetSeconds = 0;
    if (!m.captured(9).isEmpty()) {
        const int hours = m.captured(10).toInt();
        const int minutes = m.captured(11).isEmpty() ? 0 : m.captured(11).toInt();
        if (hours > 23 || minutes > 59) return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime utc(date, time, Qt::UTC);
    // The offset is subtracted to reach UTC: 14:05+02:00 is 12:05Z.
    return fromMicroseconds((utc.toMSecsSinceEpoch() - offsetSeconds * 1000) * 1000 + micro % 1000, true);
}
