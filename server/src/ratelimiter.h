#pragma once
// Counts failed attempts per key (an account or a client address) in a
// sliding window. A key with `maxFailures` failures inside the window is
// blocked until the oldest of them leaves it. Thread-safe; in memory only, so
// a restart forgets the counts.
#include "timeutil.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace accountd {

struct RateLimitPolicy
{
    int maxFailures = 10;
    Micros window = 15 * 60 * kMicrosPerSecond;
};

class RateLimiter
{
public:
    RateLimiter(RateLimitPolicy policy, const Clock &clock);

    // Remaining block time, or nullopt when the key may try.
    std::optional<Micros> blockedFor(const std::string &key);
    void recordFailure(const std::string &key);
    void clear(const std::string &key);

private:
    void _expire(std::deque<Micros> &failures, Micros now) const;
    void _sweep(Micros now);

    RateLimitPolicy _policy;
    const Clock &_clock;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<Micros>> _failures;
    Micros _lastSweep = 0;
};

} // namespace accountd
