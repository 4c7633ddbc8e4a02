// The built-in player on the real scene at 60 frames a second: it gets through the first levels
// by touches alone, and a run repeats exactly under the same seeds.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::GameSceneTest;
using gametest::TraceLog;

constexpr double kFrame = 1.0 / 60;

/// Frames as the run loop makes them: the player first, then the frame, until done() or limit.
/// The number of frames run.
int PlayFrames(engine::World& world, Autoplay& player, const std::function<bool()>& done, int limit) {
    for (int i = 1; i <= limit; ++i) {
        player.beforeFrame(world.time().realTime() + kFrame);
        world.frame(kFrame);
        world.input().endFrame();
        if (done()) return i;
    }
    return -1;
}

bool Started(const TraceLog& trace, long long level) {
    for (const auto& e : trace.entries)
        if (e.name == "level_started" && e.level == level) return true;
    return false;
}

std::vector<long long> LevelsStarted(const TraceLog& trace) {
    std::vector<long long> out;
    for (const auto& e : trace.entries)
        if (e.name == "level_started") out.push_back(e.level);
    return out;
}

class AutoplayTest : public GameSceneTest {};

TEST_F(AutoplayTest, WinsLevelsOneAndTwoWithinTwentySeconds) {
    Open();
    Autoplay player(world);
    ASSERT_GT(PlayFrames(world, player, [&] { return Started(trace, 3); }, 20 * 60), 0);
    EXPECT_EQ(LevelsStarted(trace), (std::vector<long long>{1, 2, 3}));
    EXPECT_EQ(trace.count("level_won"), 2);
    EXPECT_EQ(trace.count("game_over"), 0);
    EXPECT_GT(player.touchesWritten(), 0);
}

// The acceptance run in miniature: every level starts after a win of the one before or a
// failure of itself, and level 10 comes within 300 s.
TEST_F(AutoplayTest, ReachesLevelTenLevelByLevel) {
    Open();
    Autoplay player(world);
    ASSERT_GT(PlayFrames(world, player, [&] { return Started(trace, 10); }, 300 * 60), 0);
    const std::vector<long long> levels = LevelsStarted(trace);
    ASSERT_EQ(levels.front(), 1);
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_TRUE(levels[i] == levels[i - 1] || levels[i] == levels[i - 1] + 1) << "start " << i;
    EXPECT_EQ(trace.count("level_won"), 9);
    EXPECT_GT(trace.count("level_won"), trace.count("game_over"));
}

// The player's reckoning of the rise and fall against the game's own: a press on the floor, then
// a lift part-way up, frame by frame (duration in proportion to the distance left, OutQuad, the
// first move one frame after the touch is read).
TEST_F(AutoplayTest, ReckonsTheRiseAndFallAsTheGameMovesTheRunner) {
    Open();
    UntilPlay();
    const double floorY = game().floorPosition, ringY = game().positionTouchBorder, full = game().waitTime;
    const auto reckon = [&](double from, double to) {
        const double read = world.time().scaledTime() + kFrame;  // the frame that reads the touch ends here
        return Autoplay::Rise{from, to, read, std::fabs(from - to) / (ringY - floorY) * full};
    };
    Autoplay::Rise rise = reckon(playerY(), ringY);
    Press();
    for (int i = 0; i < 5; ++i, Frames(1)) EXPECT_NEAR(playerY(), rise.at(world.time().scaledTime()), 1e-4) << i;
    rise = reckon(playerY(), floorY);
    Release();
    for (int i = 0; i < 12; ++i, Frames(1)) EXPECT_NEAR(playerY(), rise.at(world.time().scaledTime()), 1e-4) << i;
    EXPECT_FLOAT_EQ(playerY(), floorY);
}

// No scene, or a scene before its first set-up (the ring has no radius yet): nothing to press.
TEST_F(AutoplayTest, TouchesNothingBeforeTheFirstAttempt) {
    Autoplay player(world);
    player.beforeFrame(kFrame);
    world.frame(kFrame);
    world.loadScene("Game");
    player.beforeFrame(world.time().realTime() + kFrame);
    EXPECT_EQ(player.touchesWritten(), 0);
    EXPECT_EQ(world.input().touchCount(), 0);
}

/// One run from a fresh store under fixed seeds: the game's events with their frames.
std::vector<std::string> RunUnderSeeds(int frames) {
    TraceLog trace;
    std::vector<std::string> out;
    {
        RunScope run;
        run->shuffleSeed = 77;
        engine::World world;
        world.random().setSeed(78);
        world.input().setMobilePlatform(true);
        trace.world = &world;
        world.setTraceSink(&trace);
        RegisterScenes(world);
        world.loadScene("Game");
        Autoplay player(world);
        PlayFrames(world, player, [] { return false; }, frames);
        world.setTraceSink(nullptr);
    }
    for (const auto& e : trace.entries)
        out.push_back(e.name + " " + std::to_string(e.level) + " @" + std::to_string(e.frame));
    return out;
}

TEST(AutoplayRepeat, SameSeedsSameGame) {
    const std::vector<std::string> first = RunUnderSeeds(30 * 60);
    ASSERT_GT(first.size(), 5u);
    EXPECT_EQ(RunUnderSeeds(30 * 60), first);
}

}  // namespace
