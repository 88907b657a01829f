/*
 * Converts between microsecond timestamps and text, and reads short duration strings. Parsing
 * walks the input once with a small cursor, checks ranges, then turns the calendar date into a day
 * count and adds the time of day; formatting takes the same path backwards. The two day-count
 * functions are inverses and must change together. Divisions of negative values are corrected to
 * round down, so that times before 1970 keep a valid time of day. Malformed text is reported as
 * nullopt.
 */
#include "timeutil.h"

#include <chrono>
#include <cstdio>

namespace accountd {

namespace {

// Days since 1970-01-01 for a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day at the very end; January and February
    // therefore belong to the year before.
    y -= m <= 2;
    // Integer division truncates toward zero, so negative years are shifted first: y = -1 gives
    // -400 / 400 = -1, which leaves yoe = 399 and not a negative value.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 April gives 155 / 5 = 31. Adding -3 to an
    // unsigned month wraps around to the intended result.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // The constant moves day 0 from 1 March of year 0 to the epoch: 1970-01-01 has era 4 and doe
    // 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days so that dividing by 365 gives the year. The last term matters on the
    // final day of an era: doe 146096 becomes 145999, hence year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, because it indexes the table directly.
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

class Reader
{
public:
    explicit Reader(std::string_view t) : text(t) {}
    bool atEnd() const { return pos >= text.size(); }
    // The '\0' at the end matches no digit or separator, so callers can probe without checking the
    // length first.
    char peek() const { return atEnd() ? '\0' : text[pos]; }
    bool take(char c)
    {
        if (peek() != c) return false;
        ++pos;
        return true;
    }
    // Needs exactly `count` digits. On failure the position and `out` keep what was read so far,
    // so the caller has to give up and not retry.
    bool digits(int count, int &out)
    {
        out = 0;
        for (int i = 0; i < count; ++i) {
            const char c = peek();
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
            ++pos;
        }
        return true;
    }
    std::string_view text;
    std::size_t pos = 0;
};

} // namespace

Micros SystemClock::now() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::optional<Micros> parseIso8601(std::string_view text)
{
    Reader r(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!r.digits(4, year) || !r.take('-') || !r.digits(2, month) || !r.take('-') || !r.digits(2, day))
        return std::nullopt;
    // The month is tested before daysInMonth() runs, which relies on it being in range.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month))
        return std::nullopt;
    Micros fraction = 0;
    Micros offset = 0;
    if (!r.atEnd()) {
        if (!r.take('T') && !r.take('t') && !r.take(' ')) return std::nullopt;
        if (!r.digits(2, hour) || !r.take(':') || !r.digits(2, minute)) return std::nullopt;
        if (r.take(':')) {
            if (!r.digits(2, second)) return std::nullopt;
            if (r.take('.') || r.take(',')) {
                int count = 0;
                while (r.peek() >= '0' && r.peek() <= '9') {
                    // Digits after the sixth are consumed but dropped; shorter fractions are
                    // scaled up below, so ".5" becomes 500000.
                    if (count < 6) fraction = fraction * 10 + (r.peek() - '0');
                    ++count;
                    ++r.pos;
                }
                if (count == 0) return std::nullopt;
                for (int i = count; i < 6; ++i) fraction *= 10;
            }
        }
        // Second 60 is accepted for leap seconds and simply carries over: 23:59:60 equals 00:00:00
        // of the next day.
        if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
        if (r.take('Z') || r.take('z')) {
            // UTC
        } else if (!r.atEnd()) {
            // A '+' that arrived unencoded in a query string is read as a space.
            const char sign = r.peek();
            if (sign != '+' && sign != '-' && sign != ' ') return std::nullopt;
            ++r.pos;
            int oh = 0, om = 0;
            if (!r.digits(2, oh)) return std::nullopt;
            if (r.take(':')) {
                if (!r.digits(2, om)) return std::nullopt;
            } else if (!r.atEnd() && !r.digits(2, om)) {
                return std::nullopt;
            }
            if (oh > 23 || om > 59) return std::nullopt;
            // The offset is subtracted at the end, since local time is ahead of UTC for '+':
            // 12:00+02:00 is 10:00 UTC.
            offset = (oh * 3600LL + om * 60LL) * kMicrosPerSecond;
            if (sign == '-') offset = -offset;
        }
        if (!r.atEnd()) return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const Micros seconds = days * 86400 + hour * 3600LL + minute * 60LL + second;
    return seconds * kMicrosPerSecond + fraction - offset;
}

std::string formatIso8601(Micros time)
{
    Micros seconds = time / kMicrosPerSecond;
    Micros micros = time % kMicrosPerSecond;
    // Borrow a second, and below a day, when the remainder is negative: -1 becomes 999999
    // microseconds in second -1, printed as 1969-12-31T23:59:59.999Z.
    if (micros < 0) {
        micros += kMicrosPerSecond;
        --seconds;
    }
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(y), m,
                  d, static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60), static_cast<long long>(micros / 1000));
    return buffer;
}

Micros floorToMillis(Micros time)
{
    Micros rest = time % 1000;
    // Makes the result round down for negative times as well: -1 gives rest 999 and so -1000, not
    // 0.
    if (rest < 0) rest += 1000;
    return time - rest;
}

std::optional<Micros> parseDuration(std::string_view text)
{
    std::size_t i = 0;
    Micros value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value > 1'000'000'000'000LL) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        ++i;
    }
    // Empty text, a leading sign and a bare unit all stop here, as none starts with a digit.
    if (i == 0) return std::nullopt;
    // The unit must be the entire remainder, in lower case and without a space.
    const std::string_view unit = text.substr(i);
    Micros factor = 0;
    if (unit.empty() || unit == "s")
        factor = kMicrosPerSecond;
    else if (unit == "ms")
        factor = 1000;
    else if (unit == "m")
        factor = 60 * kMicrosPerSecond;
    else if (unit == "h")
        factor = 3600 * kMicrosPerSecond;
    else if (unit == "d")
        factor = 86400 * kMicrosPerSecond;
    else
        return std::nullopt;
    return value * factor;
}

} // namespace accountd
