#include "ratelimiter.h"

namespace accountd {

RateLimiter::RateLimiter(RateLimitPolicy policy, const Clock &clock) : _policy(policy), _clock(clock) {}

void RateLimiter::_expire(std::deque<Micros> &failures, Micros now) const
{
    while (!failures.empty() && failures.front() <= now - _policy.window) failures.pop_front();
}

void RateLimiter::_sweep(Micros now)
{
    // Keeps the map from growing with keys that stopped failing long ago.
    if (now - _lastSweep < _policy.window) return;
    _lastSweep = now;
    for (auto it = _failures.begin(); it != _failures.end();) {
        _expire(it->second, now);
        it = it->second.empty() ? _failures.erase(it) : std::next(it);
    }
}

std::optional<Micros> RateLimiter::blockedFor(const std::string &key)
{
    if (_policy.maxFailures <= 0) return std::nullopt;
    std::lock_guard lock(_mutex);
    const Micros now = _clock.now();
    _sweep(now);
    auto it = _failures.find(key);
    if (it == _failures.end()) return std::nullopt;
    _expire(it->second, now);
    if (static_cast<int>(it->second.size()) < _policy.maxFailures) return std::nullopt;
    // The block lasts until enough old failures have left the window.
    const Micros releaseAt = it->second[it->second.size() - _policy.maxFailures] + _policy.window;
    return releaseAt - now;
}

void RateLimiter::recordFailure(const std::string &key)
{
    std::lock_guard lock(_mutex);
    const Micros now = _clock.now();
    auto &failures = _failures[key];
    _expire(failures, now);
    failures.push_back(now);
    // Only the last maxFailures entries decide a block.
    while (_policy.maxFailures > 0 && static_cast<int>(failures.size()) > _policy.maxFailures) failures.pop_front();
}

void RateLimiter::clear(const std::string &key)
{
    std::lock_guard lock(_mutex);
    _failures.erase(key);
}

} // namespace accountd
