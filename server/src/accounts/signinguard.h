#pragma once
// Server-side brake on guessing secrets (auth hashes, recovery keys, reset
// passwords). Three counts, all over a sliding window:
//  - per (account, client address): a source that keeps guessing one account
//    is refused with 429 after `perSource.maxFailures` failures;
//  - per client address: one source guessing across many accounts;
// (an IPv6 source is its /64, which one host usually has to itself)
//  - per account, from every address: past `perSource.maxFailures` failures,
//    sources that have already failed on the account must wait 1 s, 2 s, 4 s
//    ... (at most kMaxAccountDelay) between attempts. A source without
//    failures on the account is never slowed by the others, so strangers
//    guessing cannot lock the owner out.
// Each attempt is counted when it begins, under one lock, so concurrent
// guesses cannot all pass the same check; it is dropped again when it
// succeeds or ends without a verdict. Checked before any slow hashing, so a
// refused client costs almost nothing. In memory only.
#include "ratelimiter.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace accountd {

class SignInGuard
{
public:
    static constexpr Micros kMaxAccountDelay = 5 * 60 * kMicrosPerSecond;

    SignInGuard(RateLimitPolicy perSource, RateLimitPolicy perAddress, const Clock &clock);
    SignInGuard(const SignInGuard &) = delete;
    SignInGuard &operator=(const SignInGuard &) = delete;

    // One guess in progress. Call failed() or succeeded(); if neither is
    // called (the request ended another way) the attempt does not count.
    class Attempt
    {
    public:
        Attempt(Attempt &&other) noexcept;
        Attempt &operator=(Attempt &&) = delete;
        ~Attempt();
        void failed();
        void succeeded();

    private:
        friend class SignInGuard;
        Attempt(SignInGuard &guard, std::string account, std::string address, Micros at);
        SignInGuard *_guard;
        std::string _account;
        std::string _address;
        Micros _at;
    };

    // Counts the attempt or throws ServiceError 429 with Retry-After. An
    // empty account counts against the address only.
    [[nodiscard]] Attempt begin(const std::string &account, const std::string &peerAddress);

private:
    struct AccountState
    {
        std::deque<Micros> failures;
        Micros lastAttempt = 0;
    };

    void _end(const Attempt &attempt, bool failed, bool succeeded);
    void _sweep(Micros now);
    void _expire(std::deque<Micros> &entries, Micros window, Micros now) const;

    RateLimitPolicy _perSource;
    RateLimitPolicy _perAddress;
    const Clock &_clock;
    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<Micros>> _sources;   // account + '\n' + address
    std::unordered_map<std::string, std::deque<Micros>> _addresses; // attempts under way and failures
    std::unordered_map<std::string, AccountState> _accounts;        // failures only
    Micros _lastSweep = 0;
};

} // namespace accountd
