#pragma once
// Times inside the service are microseconds since the Unix epoch (UTC). The
// clock is an interface so token expiry and rate limits can be tested without
// waiting.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace accountd {

using Micros = std::int64_t;

constexpr Micros kMicrosPerSecond = 1'000'000;

class Clock
{
public:
    virtual ~Clock() = default;
    virtual Micros now() const = 0;
};

class SystemClock final : public Clock
{
public:
    Micros now() const override;
};

// ISO 8601 date-time: "YYYY-MM-DD", optionally "THH:MM[:SS[.fraction]]" and a
// zone ("Z", "+HH:MM", "+HHMM", "+HH"). Without a zone the time is taken as
// UTC. Fractions are kept to the microsecond. Anything else gives nullopt.
std::optional<Micros> parseIso8601(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" (milliseconds, truncated).
std::string formatIso8601(Micros time);

Micros floorToMillis(Micros time);

// "900", "900s", "250ms", "15m", "12h", "30d" -> microseconds; nullopt when
// malformed or negative.
std::optional<Micros> parseDuration(std::string_view text);

} // namespace accountd
