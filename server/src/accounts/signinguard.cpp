/*
 * Decides whether a sign-in attempt may go ahead, from start times kept per source, per address
 * and per account. begin() drops old times, works out the longest wait that applies, and either
 * throws or records the attempt and returns an Attempt holding its start time. Ending that object
 * leads to _end(), which uses the time to find the entries again: a failure leaves them and adds
 * one to the account, other endings take them out. One mutex covers the maps, and the guard must
 * outlive its Attempts.
 */
#include "accounts/signinguard.h"

#include "accounts/serviceerror.h"
#include "log.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace accountd {

namespace {

// Enough account-wide failures to reach the longest delay, and then some.
constexpr std::size_t kAccountHistory = 64;

// One IPv6 host usually has a whole /64 to pick addresses from: count it as one.
std::string sourceOf(const std::string &address)
{
    // IPv4 and text that does not parse are used unchanged; 2001:db8:1:2::5 becomes
    // 2001:db8:1:2::/64.
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) return address;
    char prefix[64];
    const auto *b = v6.s6_addr;
    std::snprintf(prefix, sizeof prefix, "%x:%x:%x:%x::/64", (b[0] << 8) | b[1], (b[2] << 8) | b[3], (b[4] << 8) | b[5],
                  (b[6] << 8) | b[7]);
    return prefix;
}

std::string sourceKey(const std::string &account, const std::string &address) { return account + '\n' + address; }

void eraseOne(std::deque<Micros> &entries, Micros at)
{
    // Attempts begun in the same microsecond have equal entries, so just one is removed. None is
    // left if it has expired meanwhile.
    const auto it = std::find(entries.begin(), entries.end(), at);
    if (it != entries.end()) entries.erase(it);
}

// Remaining block when `entries` holds `limit` or more, else 0.
Micros blockedFor(const std::deque<Micros> &entries, const RateLimitPolicy &policy, Micros now)
{
    // A limit of 0 or less switches the check off. With limit 3 and 5 entries, index 2 decides:
    // once that one expires, two remain. Callers run _expire first, so the result is positive when
    // blocked.
    if (policy.maxFailures <= 0 || static_cast<int>(entries.size()) < policy.maxFailures) return 0;
    // Blocked until enough of them have left the window.
    return entries[entries.size() - static_cast<std::size_t>(policy.maxFailures)] + policy.window - now;
}

} // namespace

SignInGuard::SignInGuard(RateLimitPolicy perSource, RateLimitPolicy perAddress, const Clock &clock)
    : _perSource(perSource), _perAddress(perAddress), _clock(clock)
{}

// An entry exactly one window old goes, the same moment at which blockedFor would reach 0. The
// caller holds _mutex.
void SignInGuard::_expire(std::deque<Micros> &entries, Micros window, Micros now) const
{
    while (!entries.empty() && entries.front() <= now - window) entries.pop_front();
}

void SignInGuard::_sweep(Micros now)
{
    // Keeps the maps from growing with keys that stopped guessing long ago.
    const Micros window = std::max(_perSource.window, _perAddress.window);
    // A full pass runs at most once per longer window, so most calls to begin() skip its cost.
    if (now - _lastSweep < window) return;
    _lastSweep = now;
    const auto sweep = [&](auto &map, Micros keyWindow) {
        for (auto it = map.begin(); it != map.end();) {
            _expire(it->second, keyWindow, now);
            it = it->second.empty() ? map.erase(it) : std::next(it);
        }
    };
    sweep(_sources, _perSource.window);
    sweep(_addresses, _perAddress.window);
    for (auto it = _accounts.begin(); it != _accounts.end();) {
        _expire(it->second.failures, _perSource.window, now);
        // A recent lastAttempt keeps the state even without failures, as a recreated one would
        // start again from 0.
        it = it->second.failures.empty() && it->second.lastAttempt <= now - kMaxAccountDelay ? _accounts.erase(it)
                                                                                             : std::next(it);
    }
}

SignInGuard::Attempt SignInGuard::begin(const std::string &account, const std::string &peerAddress)
{
    const std::string address = sourceOf(peerAddress);
    std::lock_guard lock(_mutex);
    const Micros now = _clock.now();
    // Must come before the references below are taken, since it erases map entries.
    _sweep(now);

    auto &byAddress = _addresses[address];
    _expire(byAddress, _perAddress.window, now);
    Micros wait = blockedFor(byAddress, _perAddress, now);
    std::deque<Micros> *bySource = nullptr;
    AccountState *byAccount = nullptr;
    if (!account.empty()) {
        bySource = &_sources[sourceKey(account, address)];
        _expire(*bySource, _perSource.window, now);
        wait = std::max(wait, blockedFor(*bySource, _perSource, now));
        byAccount = &_accounts[account];
        _expire(byAccount->failures, _perSource.window, now);
        // Only sources that have guessed wrong here wait for the account.
        const auto failures = static_cast<int>(byAccount->failures.size());
        if (!bySource->empty() && _perSource.maxFailures > 0 && failures >= _perSource.maxFailures) {
            // With a limit of 10, 10 failures give 1 s, 13 give 8 s, and 19 would give 512 s but
            // are cut to 300 s. The cap of 20 bounds the shift.
            const int doublings = std::min(failures - _perSource.maxFailures, 20);
            const Micros delay = std::min(kMicrosPerSecond << doublings, kMaxAccountDelay);
            wait = std::max(wait, byAccount->lastAttempt + delay - now);
        }
    }
    if (wait > 0) {
        // Rounded up, so 1.2 s is told as 2 and a client that obeys does not return early.
        const int seconds = static_cast<int>(std::max<Micros>(1, (wait + kMicrosPerSecond - 1) / kMicrosPerSecond));
        logWarning("sign-in attempts refused for " + (account.empty() ? std::string("address") : maskEmail(account)) +
                   " from " + peerAddress);
        throw ServiceError(429, "Too many attempts. Please try again in " + std::to_string(seconds) + " seconds.",
                           seconds);
    }
    // Recorded only once admitted: refused attempts do not prolong the block.
    byAddress.push_back(now);
    if (bySource) {
        bySource->push_back(now);
        byAccount->lastAttempt = now;
    }
    return Attempt(*this, account, address, now);
}

void SignInGuard::_end(const Attempt &attempt, bool failed, bool succeeded)
{
    std::lock_guard lock(_mutex);
    const bool hasAccount = !attempt._account.empty();
    if (failed) {
        // Already counted per source and address when it began.
        if (hasAccount) {
            auto &failures = _accounts[attempt._account].failures;
            failures.push_back(attempt._at);
            while (failures.size() > kAccountHistory) failures.pop_front();
        }
        return;
    }
    // Even a success takes back just its own entry here; earlier failures from the address still
    // count.
    if (const auto it = _addresses.find(attempt._address); it != _addresses.end()) eraseOne(it->second, attempt._at);
    if (!hasAccount) return;
    const auto source = _sources.find(sourceKey(attempt._account, attempt._address));
    // Already gone if a parallel attempt from this source succeeded first, or a sweep removed it.
    if (source == _sources.end()) return;
    // The right secret from this source: its earlier guesses are forgiven.
    if (succeeded)
        _sources.erase(source);
    else
        eraseOne(source->second, attempt._at);
}

SignInGuard::Attempt::Attempt(SignInGuard &guard, std::string account, std::string address, Micros at)
    : _guard(&guard), _account(std::move(account)), _address(std::move(address)), _at(at)
{}

SignInGuard::Attempt::Attempt(Attempt &&other) noexcept
    : _guard(other._guard), _account(std::move(other._account)), _address(std::move(other._address)), _at(other._at)
{
    // Otherwise both objects would report an ending for the same attempt.
    other._guard = nullptr;
}

SignInGuard::Attempt::~Attempt()
{
    if (_guard) _guard->_end(*this, false, false);
}

void SignInGuard::Attempt::failed()
{
    // The pointer is cleared before the call, so a second verdict or the destructor does nothing.
    if (_guard) std::exchange(_guard, nullptr)->_end(*this, true, false);
}

void SignInGuard::Attempt::succeeded()
{
    if (_guard) std::exchange(_guard, nullptr)->_end(*this, false, true);
}

} // namespace accountd
