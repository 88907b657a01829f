#include "accounts/serviceerror.h"
#include "accounts/signinguard.h"
#include "fakeclock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace accountd;

namespace {

constexpr Micros kWindow = 15 * 60 * kMicrosPerSecond;

// 0 when the attempt may go ahead (it is then failed), else Retry-After.
int guess(SignInGuard &guard, const std::string &account, const std::string &address)
{
    try {
        guard.begin(account, address).failed();
        return 0;
    } catch (const ServiceError &e) {
        EXPECT_EQ(e.status(), 429);
        return e.retryAfterSeconds().value_or(-1);
    }
}

bool mayTry(SignInGuard &guard, const std::string &account, const std::string &address)
{
    try {
        auto attempt = guard.begin(account, address);
        attempt.succeeded();
        return true;
    } catch (const ServiceError &) {
        return false;
    }
}

} // namespace

TEST(SignInGuard, AGuessingSourceIsStoppedWhileOtherSourcesStillSignIn)
{
    FakeClock clock;
    SignInGuard guard({3, kWindow}, {100, kWindow}, clock);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guess(guard, "owner@example.com", "198.51.100.7"), 0) << i;
    EXPECT_GT(guess(guard, "owner@example.com", "198.51.100.7"), 0);
    // The owner, from an address that has not been guessing, is let in.
    EXPECT_TRUE(mayTry(guard, "owner@example.com", "203.0.113.5"));
    // Other accounts from the guessing address are separate.
    EXPECT_TRUE(mayTry(guard, "other@example.com", "198.51.100.7"));
    clock.advance(kWindow);
    EXPECT_TRUE(mayTry(guard, "owner@example.com", "198.51.100.7"));
}

TEST(SignInGuard, AccountWideGuessingSlowsDownProgressivelyButNotForNewSources)
{
    FakeClock clock;
    SignInGuard guard({3, kWindow}, {100, kWindow}, clock);
    // Three sources fail once each, the account reaches the limit.
    for (const char *address : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        EXPECT_EQ(guess(guard, "a@example.com", address), 0);
    // Sources that have guessed wait 1 s, then 2 s, then 4 s between attempts.
    struct Step
    {
        const char *address;
        int refusedFor;
    } steps[] = {{"10.0.0.1", 1}, {"10.0.0.2", 2}, {"10.0.0.3", 4}};
    for (const auto &step : steps) {
        const int wait = guess(guard, "a@example.com", step.address);
        EXPECT_EQ(wait, step.refusedFor) << step.address;
        clock.advanceSeconds(wait);
        EXPECT_EQ(guess(guard, "a@example.com", step.address), 0) << step.address;
        // A new source is never kept waiting by the others.
        EXPECT_TRUE(mayTry(guard, "a@example.com", std::string("192.0.2.") + std::to_string(step.refusedFor)));
    }
}

TEST(SignInGuard, OnlyFinishedFailuresCountAndSuccessForgivesTheSource)
{
    FakeClock clock;
    SignInGuard guard({2, kWindow}, {100, kWindow}, clock);
    for (int i = 0; i < 5; ++i) (void)guard.begin("a@example.com", "10.0.0.1"); // ended without a verdict
    EXPECT_EQ(guess(guard, "a@example.com", "10.0.0.1"), 0);
    EXPECT_TRUE(mayTry(guard, "a@example.com", "10.0.0.1"));
    // Forgiven: two more guesses before this source is stopped for the
    // window (the account-wide count is not forgiven: 1 s between them).
    EXPECT_EQ(guess(guard, "a@example.com", "10.0.0.1"), 0);
    clock.advanceSeconds(1);
    EXPECT_EQ(guess(guard, "a@example.com", "10.0.0.1"), 0);
    EXPECT_GT(guess(guard, "a@example.com", "10.0.0.1"), 60);
}

TEST(SignInGuard, AddressLimitCoversEveryAccount)
{
    FakeClock clock;
    SignInGuard guard({10, kWindow}, {3, kWindow}, clock);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guess(guard, "user" + std::to_string(i) + "@example.com", "10.0.0.9"), 0);
    EXPECT_GT(guess(guard, "fresh@example.com", "10.0.0.9"), 0);
    EXPECT_GT(guess(guard, "", "10.0.0.9"), 0);
    EXPECT_EQ(guess(guard, "fresh@example.com", "10.0.0.10"), 0);
}

TEST(SignInGuard, AnIpv6SourceIsItsSlash64)
{
    FakeClock clock;
    SignInGuard guard({2, kWindow}, {100, kWindow}, clock);
    EXPECT_EQ(guess(guard, "a@example.com", "2001:db8:0:7::1"), 0);
    EXPECT_EQ(guess(guard, "a@example.com", "2001:db8:0:7:ffff::2"), 0);
    EXPECT_GT(guess(guard, "a@example.com", "2001:db8:0:7::3"), 0);
    EXPECT_TRUE(mayTry(guard, "a@example.com", "2001:db8:0:8::1"));
    EXPECT_TRUE(mayTry(guard, "a@example.com", "192.0.2.1"));
}

TEST(SignInGuard, ConcurrentGuessesAreCountedWhenTheyBegin)
{
    FakeClock clock;
    SignInGuard guard({10, kWindow}, {1000, kWindow}, clock);
    // All begin before any finishes, as with slow hashing in parallel.
    constexpr int kThreads = 200;
    std::mutex mutex;
    std::condition_variable cv;
    int arrived = 0;
    std::atomic<int> admitted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            std::optional<SignInGuard::Attempt> attempt;
            try {
                attempt.emplace(guard.begin("a@example.com", "10.0.0.1"));
                ++admitted;
            } catch (const ServiceError &) {}
            std::unique_lock lock(mutex);
            if (++arrived == kThreads) cv.notify_all();
            cv.wait(lock, [&] { return arrived == kThreads; });
            lock.unlock();
            if (attempt) attempt->failed();
        });
    }
    for (auto &t : threads) t.join();
    EXPECT_EQ(admitted.load(), 10);
}
