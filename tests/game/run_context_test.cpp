/*
 * Checks that a RunScope gives the static helpers a fresh state which ends with it, and that they
 * stop the program when two scopes overlap or none is open.
 */
#include <gtest/gtest.h>

#include "game/Util.h"
#include "input/InputTouch.h"
#include "services/AdsManager.h"
#include "services/RunContext.h"

namespace {

struct Heard {
    int downs = 0;
    void Down(engine::Vec3) { ++downs; }
};

// Each run starts from nothing: what one run stored or subscribed is gone in the next.
TEST(RunContext, EachScopeStartsAFreshRun) {
    // Declared outside both scopes, so the delegate kept by the first run never outlives its
    // target.
    Heard heard;
    {
        RunScope run;
        Util::SetLastLevelPlayed(12);
        InputTouch::onTouchDown.Subscribe(InputTouch::OnTouchDown::Of<&Heard::Down>(&heard));
        run->shuffleSeed = 5;
    }
    RunScope run;
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1);
    EXPECT_FALSE(InputTouch::onTouchDown.HasListeners());
    EXPECT_FALSE(run->shuffleSeed.has_value());
    EXPECT_FALSE(AdsManager::Instance().isReadyInterstitial());
    EXPECT_EQ(&RunContext::Current(), &run.context());
}

TEST(RunContextDeathTest, ASecondScopeOrNoneAtAllIsAProgrammingError) {
    // The scopes are opened inside the statement because a death test runs it in a child process.
    EXPECT_DEATH(
        {
            RunScope outer;
            RunScope inner;
        },
        "second run context");
    EXPECT_DEATH(Util::GetLastLevelPlayed(), "no run context installed");
}

}  // namespace
