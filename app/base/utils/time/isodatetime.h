#pragma once
// A point in time as stored records write it: ISO-8601 text with microseconds.
// Times the application creates are local and written without a zone
// ("2025-03-01T14:05:09.123456"); a time read with a zone designator is kept
// in UTC and written back with a trailing "Z". QDateTime alone would drop the
// microseconds, which the account sync compares.
#include <QDateTime>
#include <QString>
#include <optional>

class IsoDateTime
{
public:
    IsoDateTime() = default;

    // The current local time, to the microsecond.
    static IsoDateTime now();
    static IsoDateTime fromMicroseconds(qint64 microsecondsSinceEpoch, bool utc = false);
    static IsoDateTime fromDateTime(const QDateTime &dateTime);

    // Reads the ISO-8601 forms a JSON writer produces: a date, optionally a
    // time ("T" or a space; seconds and fractions optional) and a zone
    // ("Z", "+hh", "+hh:mm", "+hhmm"). With a zone the result is in UTC,
    // without one it is local. None for anything else or an impossible date.
    static std::optional<IsoDateTime> parse(const QString &text);

    qint64 microsecondsSinceEpoch() const { return m_us; }
    bool isUtc() const { return m_utc; }
    QDateTime toDateTime() const;
    IsoDateTime toLocal() const { return fromMicroseconds(m_us, false); }

    // Six fraction digits always; "Z" only for UTC times.
    QString toIsoString() const;

    // Equal when the instant and the UTC flag are equal.
    bool operator==(const IsoDateTime &) const = default;

private:
    qint64 m_us = 0;
    bool m_utc = false;
};
