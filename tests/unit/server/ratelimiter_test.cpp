#include "fakeclock.h"
#include "ratelimiter.h"

#include <gtest/gtest.h>

using namespace accountd;

TEST(RateLimiter, BlocksAfterTheLimitUntilTheWindowLetsGo)
{
    FakeClock clock;
    RateLimiter limiter({3, 60 * kMicrosPerSecond}, clock);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.blockedFor("a")) << i;
        limiter.recordFailure("a");
        clock.advanceSeconds(10);
    }
    // Failures at t=0, 10, 20; now t=30: blocked until t=60.
    ASSERT_TRUE(limiter.blockedFor("a"));
    EXPECT_EQ(*limiter.blockedFor("a"), 30 * kMicrosPerSecond);
    EXPECT_FALSE(limiter.blockedFor("b")); // keys are independent
    clock.advanceSeconds(30);
    EXPECT_FALSE(limiter.blockedFor("a"));
    // One more failure at t=60 joins those of t=10 and t=20: blocked to t=70.
    limiter.recordFailure("a");
    ASSERT_TRUE(limiter.blockedFor("a"));
    EXPECT_EQ(*limiter.blockedFor("a"), 10 * kMicrosPerSecond);
}

TEST(RateLimiter, ClearForgetsAKey)
{
    FakeClock clock;
    RateLimiter limiter({2, 60 * kMicrosPerSecond}, clock);
    limiter.recordFailure("a");
    limiter.recordFailure("a");
    ASSERT_TRUE(limiter.blockedFor("a"));
    limiter.clear("a");
    EXPECT_FALSE(limiter.blockedFor("a"));
}
