// Level parameters derived from the level number, and the limit above the last level.
#include <gtest/gtest.h>

#include "engine/storage/MemoryStore.h"
#include "engine/tween/Ease.h"
#include "game/Level.h"
#include "game/Util.h"
#include "services/RunContext.h"

namespace {

constexpr int kBackAndForth = 1, kIncremental = 2;
// kInBack serves the remainders 23 to 25, which do not use their own number; the other rows name a
// curve by its plain number.
constexpr int kUnset = 0, kLinear = 1, kInBack = 26;

struct Row {
    int level;
    float delay;
    int loop;
    int curve;
    int dots;
};

// Takes one row through every field. The size ratio has no column because it is 0.25 at each
// level.
void expectRow(const Row& r) {
    Level l(r.level);
    SCOPED_TRACE("level " + std::to_string(r.level));
    EXPECT_EQ(l.levelNumber, r.level);
    EXPECT_FLOAT_EQ(l.rotateDelay, r.delay);
    EXPECT_EQ(l.rotateLoopType, r.loop);
    EXPECT_EQ(l.rotateEaseType, r.curve) << engine::easeName(l.rotateEaseType);
    EXPECT_EQ(l.numberDotsOnCircle, r.dots);
    EXPECT_FLOAT_EQ(l.sizeRayonRation, 0.25f);
}

// Level 61 shows the rules together: 61 % 10 is 1, so the delay is 19; it is odd, so the loop is
// back and forth; 61 % 38 is 23, so the curve is kInBack; 61 % 35 is 26, so there are 36 dots.
TEST(Level, WorkedRows) {
    const Row rows[] = {
        {1, 19, kBackAndForth, kLinear, 1},
        {2, 18, kIncremental, 2, 2},
        {3, 17, kBackAndForth, 3, 5},
        {11, 19, kBackAndForth, 11, 5},
        {12, 18, kIncremental, 12, 22},
        {23, 17, kBackAndForth, kInBack, 33},
        {25, 15, kBackAndForth, kInBack, 35},
        {35, 15, kBackAndForth, 35, 10},
        {36, 14, kIncremental, kUnset, 11},
        {38, 12, kIncremental, kUnset, 13},
        {39, 11, kBackAndForth, kLinear, 14},
        {44, 16, kIncremental, 6, 19},
        {61, 19, kBackAndForth, kInBack, 36},
        {999, 11, kBackAndForth, 11, 29},
        // Outside play: 1000 still gets a full record; 0 and below come from the same rules, a
        // negative number keeping its truncated remainder, which names no curve.
        {1000, 20, kIncremental, 12, 30},
        {0, 20, kIncremental, kUnset, 5},
        {-3, 23, kIncremental, -3, 5},
    };
    for (const auto& r : rows) expectRow(r);
}

TEST(Level, RulesHoldForEveryLevel) {
    // Starts at 1 because the dot rule below would give 0 dots for level 0, where the table
    // expects 5. Running to twice the maximum shows that the rules do not change above the limit.
    for (int level = 1; level <= 2 * Level::maxLevel; ++level) {
        Level l(level);
        SCOPED_TRACE("level " + std::to_string(level));
        int rest = level % 38;
        // Remainders 36, 37 and 0 leave the curve unset; 1 to 22 and 26 to 35 stand for
        // themselves.
        int curve = rest >= 23 && rest <= 25 ? kInBack : rest >= 36 || rest == 0 ? kUnset : rest;
        ASSERT_EQ(l.rotateEaseType, curve);
        ASSERT_EQ(l.rotateLoopType, level % 2 == 1 ? kBackAndForth : kIncremental);
        ASSERT_FLOAT_EQ(l.rotateDelay, static_cast<float>(20 - level % 10));  // 20 s ending in 0, 11 s in 9
        ASSERT_EQ(l.numberDotsOnCircle, level <= 2 ? level : level <= 11 ? 5 : level % 35 + 10);
    }
}

TEST(Level, OnlyApplyLimitTouchesProgress) {
    RunScope run;
    engine::MemoryStore store;
    run->store = &store;
    // Starts above the limit, so that any unwanted correction would be visible as 999.
    Util::SetLastLevelPlayed(1000);
    Util::SetMaxLevelUnlock(1000);

    const Level within(999), above(1000);
    EXPECT_FALSE(within.ExceedsMaxLevel());
    EXPECT_TRUE(above.ExceedsMaxLevel());
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1000);  // building a record wrote nothing

    within.ApplyLimit();
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1000);
    int saves = store.saveCount();
    above.ApplyLimit();
    EXPECT_EQ(Util::GetLastLevelPlayed(), 999);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 999);
    // One save for each of the two values.
    EXPECT_EQ(store.saveCount(), saves + 2);
}

}  // namespace
