// The token buckets of the rate limits, on a clock stepped by hand.
#include <gtest/gtest.h>

#include "server/RateLimiter.h"

TEST(RateLimiter, LetsTheLimitThroughAtOnceThenRefillsAtItsRate) {
    board::RateLimiter perSecond(10, 1.0);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(perSecond.allow("a", 100.0)) << i;
    EXPECT_FALSE(perSecond.allow("a", 100.0));
    EXPECT_TRUE(perSecond.allow("b", 100.0)) << "each key has its own bucket";
    EXPECT_FALSE(perSecond.allow("a", 100.05)) << "half a token";
    EXPECT_TRUE(perSecond.allow("a", 100.1));
    EXPECT_FALSE(perSecond.allow("a", 100.1)) << "a refused request used nothing, a let-through one its token";

    board::RateLimiter perMinute(5, 60.0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(perMinute.allow("10.0.0.7", 0.0));
    EXPECT_FALSE(perMinute.allow("10.0.0.7", 11.9));
    EXPECT_TRUE(perMinute.allow("10.0.0.7", 12.0));
    EXPECT_FALSE(perMinute.allow("10.0.0.7", 12.0));
}

TEST(RateLimiter, ZeroIsNoLimitAndQuietKeysAreForgottenSafely) {
    board::RateLimiter none(0, 1.0);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(none.allow("a", 0.0));

    // 2 per 10 s: the quiet keys are full again at 10 s and dropped then; "busy", emptied at 5 s,
    // has one token back and must keep it.
    board::RateLimiter limiter(2, 10.0);
    for (int i = 0; i < 5000; ++i) limiter.allow("quiet" + std::to_string(i), 0.0);
    ASSERT_TRUE(limiter.allow("busy", 5.0));
    ASSERT_TRUE(limiter.allow("busy", 5.0));
    for (int i = 0; i < 5000; ++i) limiter.allow("later" + std::to_string(i), 10.0);
    EXPECT_TRUE(limiter.allow("busy", 10.0));
    EXPECT_FALSE(limiter.allow("busy", 10.0)) << "a bucket still in use is kept when quiet ones are dropped";
}
