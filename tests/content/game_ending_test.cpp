// Success and failure of an attempt on the real scene: what happens, in which order, and when.
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::GameSceneTest;

constexpr float kFloor = 4.19f;

class GameEndingTest : public GameSceneTest {
protected:
    void OpenUntilPlay(int level) {
        if (level > 1) StoreProgress(level, level);
        Open();
        UntilPlay();
    }
    void Slash(DotManager* square) {
        ASSERT_NE(square, nullptr);
        RunInFrame([&] { game().SpawnParticleExplosionSquare(square); });
    }
    void TouchDark() {
        DotManager* dark = FirstSquare(true);
        ASSERT_NE(dark, nullptr);
        RunInFrame([&] { game().GameOver(&dark->transform()); });
    }
    int FramesUntilLog(const std::string& line) {
        return FramesUntil([&] { return world.log().contains(line); }, 600);
    }
};

// The runner held up at the ring meets level 1's only square as the lap and the ring go round.
TEST_F(GameEndingTest, SlashingTheLastLightSquareWinsAndTheNextLevelFollowsASecondLater) {
    OpenUntilPlay(1);
    Press();
    ASSERT_GT(FramesUntil([&] { return game().success; }, 1200), 0);
    const long won = world.time().frameCount();
    EXPECT_TRUE(game().isGameOver);
    EXPECT_EQ(trace.lastFrame("level_won"), won);
    EXPECT_EQ(trace.lastFrame("square_slashed"), won);
    EXPECT_EQ(Util::GetCountGameOver(), 0);

    // The runner sinks back, and presses do nothing any more.
    Frames(10);
    EXPECT_FLOAT_EQ(playerY(), kFloor);
    Release();
    Press();
    Frames(10);
    EXPECT_FLOAT_EQ(playerY(), kFloor);

    // The ring shrinks away over 1 s; then level 2 starts, the runner's lap running on unbroken.
    EXPECT_GT(game().obstaclesParent->localScale().x, 0);
    float lapBefore = 0;
    ASSERT_GT(FramesUntil(
                  [&] {
                      if (trace.count("level_started") == 2) return true;
                      lapBefore = game().rotatePlayer->localRotation();
                      return false;
                  },
                  120),
              0);
    EXPECT_EQ(trace.lastFrame("level_started") - won, 60);
    EXPECT_LT(std::fabs(std::remainder(game().rotatePlayer->localRotation() - lapBefore, 360.0f)), 2);
    EXPECT_EQ(game().Level, 2);
    EXPECT_EQ(canvas().levelText->text, "Level 2 / 999");
    EXPECT_EQ(Util::GetLastLevelPlayed(), 2);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 2);
    EXPECT_EQ(store.getInt("GAMEOVER_COUNT"), 1);
}

TEST_F(GameEndingTest, SlashingALightSquareWithOthersLeftOnlyBurstsIt) {
    OpenUntilPlay(3);  // five squares, two dark
    DotManager* light = FirstSquare(false);
    Slash(light);
    EXPECT_FALSE(light->isEnable);
    EXPECT_FALSE(game().success);
    EXPECT_FALSE(game().isGameOver);
    EXPECT_EQ(trace.count("square_slashed"), 1);
    int effects = 0;
    for (const auto& p : pool().particles) effects += p->activeInHierarchy() ? 1 : 0;
    EXPECT_EQ(effects, 1);
}

// Level 2: one light and one dark square. The dark one stays on the ring.
TEST_F(GameEndingTest, TheLastLightSquareWinsWithADarkSquareLeft) {
    OpenUntilPlay(2);
    DotManager* dark = FirstSquare(true);
    Slash(FirstSquare(false));
    EXPECT_TRUE(game().success);
    EXPECT_TRUE(dark->isEnable);
}

// Touched half-way up: the rise stops at once; shake 0.3 s and zoom 0.3 s, then the fall to the
// floor turning upside down 0.3 s, waits of 0.3 s and 0.5 s, the dot 1 s: the game screen takes
// over 2.7 s after the touch, and the camera comes back for 0.3 s before the level starts again.
TEST_F(GameEndingTest, AFailureHandsOverAfterTwoPointSevenSecondsAndTheLevelStartsAgain) {
    OpenUntilPlay(2);
    Press();
    Frames(3);
    const float halfWay = playerY();
    ASSERT_GT(halfWay, kFloor);
    TouchDark();
    const long touched = world.time().frameCount();
    EXPECT_TRUE(game().isGameOver);
    EXPECT_FALSE(game().success);
    EXPECT_EQ(Util::GetCountGameOver(), 1);
    EXPECT_EQ(trace.lastFrame("game_over"), touched);
    EXPECT_FALSE(game().sequence.isActive());
    EXPECT_FALSE(game().sequenceDOT.isActive());

    engine::Camera& camera = *world.mainCamera();
    Frames(36);
    EXPECT_FLOAT_EQ(playerY(), halfWay);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 5);
    Frames(18);
    EXPECT_FLOAT_EQ(playerY(), kFloor);
    EXPECT_NEAR(player().localEulerAngles().z, 180, 1e-3);
    EXPECT_NEAR(camera.transform().position().y, player().position().y, 1e-4);

    EXPECT_EQ(FramesUntilLog("ShowButtonUnlock") + 54, 162);
    EXPECT_FLOAT_EQ(game().spriteDotGameOverZoom->transform().localScale().x, 10);
    EXPECT_EQ(store.getInt("GAMEOVER_COUNT"), 1);

    ASSERT_GT(FramesUntil([&] { return trace.count("level_started") == 2; }, 60), 0);
    EXPECT_EQ(trace.lastFrame("level_started") - touched, 180);
    EXPECT_EQ(game().Level, 2);
    EXPECT_EQ(Util::GetLastLevelPlayed(), 2);
    // A fresh lap from the start pose.
    EXPECT_TRUE(game().sequenceDOT.isActive());
    EXPECT_EQ(game().rotatePlayer->localRotation(), 0);
    EXPECT_EQ(camera.transform().position().x, 0);
    EXPECT_EQ(camera.orthographicSize, 20);
}

// On a tall phone the camera shows the ring's full width (±11.25 units) instead of the 9:16
// height: size 11.25 * 844 / 390. The failure zoom closes in to a quarter of it and the next
// attempt starts from it again; a wider screen during play (the phone turned) refits at once.
TEST_F(GameEndingTest, TheCameraFitsATallScreenAndTheFailureZoomScalesWithIt) {
    world.input().setScreenSize(390, 844);
    OpenUntilPlay(2);
    engine::Camera& camera = *world.mainCamera();
    const float fitted = 11.25f * 844 / 390;
    EXPECT_FLOAT_EQ(camera.orthographicSize, fitted);
    TouchDark();
    Frames(36);
    EXPECT_FLOAT_EQ(camera.orthographicSize, fitted / 4);
    ASSERT_GT(FramesUntil([&] { return trace.count("level_started") == 2; }, 300), 0);
    EXPECT_FLOAT_EQ(camera.orthographicSize, fitted);
    UntilPlay();
    world.input().setScreenSize(844, 390);
    Frames(1);
    EXPECT_FLOAT_EQ(camera.orthographicSize, 20);
}

struct LeaveRow {
    const char* moment;
    int frame;  // after the touch of the dark square
};

// A level chosen during a failure (the previous level button, or a rewarded unlock watched to
// its end) starts as if the failure had never been: the camera stays home at its size, the
// runner upright, the music at its pitch, the dot gone, and the failure neither restarts the level again nor counts as
// another end of an attempt.
TEST_F(GameEndingTest, ALevelChosenDuringAFailureStartsClean) {
    const std::vector<LeaveRow> moments = {
        {"shake", 5}, {"zoom", 25}, {"fall", 45}, {"waits", 70}, {"dot", 120}, {"replay due", 170},
    };
    gametest::FakeAds ads;
    run->ads = &ads;
    ads.rewardedReady = true;
    for (const bool unlock : {false, true}) {
        for (const LeaveRow& row : moments) {
            SCOPED_TRACE(std::string(unlock ? "unlock during the " : "previous during the ") + row.moment);
            StoreProgress(5, 5);
            OpenUntilPlay(5);
            TouchDark();
            Frames(row.frame - 1);
            const int ends = store.getInt("GAMEOVER_COUNT");
            const int started = trace.count("level_started");
            RunInFrame([&] {
                if (unlock) canvas().buttonUnlock->click();
                else canvas().buttonLastLevel->click();
            });
            const int level = unlock ? 6 : 4;
            EXPECT_EQ(game().Level, level);
            engine::Camera& camera = *world.mainCamera();
            for (int i = 0; i < 300; ++i) {
                Frames(1);
                ASSERT_EQ(camera.orthographicSize, game().cameraSize) << i;
                ASSERT_EQ(camera.transform().position(), (engine::Vec3{0, 0, -10})) << i;
                ASSERT_EQ(player().localEulerAngles().z, 0) << i;
                ASSERT_EQ(canvas().music()->pitch, 1) << i;
            }
            EXPECT_EQ(game().spriteDotGameOverZoom->transform().localScale().x, 0);
            EXPECT_EQ(trace.count("level_started"), started + 1);
            EXPECT_EQ(store.getInt("GAMEOVER_COUNT"), ends);
            EXPECT_EQ(game().Level, level);
            EXPECT_FALSE(game().isGameOver);
        }
    }
}

// A rewarded video skipped during a failure changes nothing: presses still do nothing and the
// failure replays the level once, as it would have.
TEST_F(GameEndingTest, AnUnlockSkippedDuringAFailureLeavesItRunning) {
    gametest::FakeAds ads;
    run->ads = &ads;
    ads.rewardedReady = true;
    ads.rewardWatched = false;
    OpenUntilPlay(2);
    TouchDark();
    Frames(20);
    RunInFrame([&] { canvas().buttonUnlock->click(); });
    EXPECT_EQ(ads.rewardedShown, 1);
    EXPECT_TRUE(game().isGameOver);
    Press();
    Frames(10);
    EXPECT_FLOAT_EQ(playerY(), kFloor);
    Release();
    const int started = trace.count("level_started");
    Frames(300);
    EXPECT_EQ(trace.count("level_started"), started + 1);
    EXPECT_EQ(game().Level, 2);
}

TEST_F(GameEndingTest, FailuresInARowAreCountedAndAWinClearsThem) {
    OpenUntilPlay(2);
    for (int failure = 1; failure <= 3; ++failure) {
        TouchDark();
        EXPECT_EQ(Util::GetCountGameOver(), failure);
        UntilPlay();
        EXPECT_EQ(game().Level, 2);
    }
    EXPECT_EQ(Util::GetCountGameOver(), 3);
    Slash(FirstSquare(false));
    EXPECT_TRUE(game().success);
    EXPECT_EQ(Util::GetCountGameOver(), 0);
}

TEST_F(GameEndingTest, FailureCounterStopsAtTheIntLimit) {
    OpenUntilPlay(2);
    Util::SetCountGameOver(2147483647);
    TouchDark();
    EXPECT_EQ(Util::GetCountGameOver(), 2147483647);
}

}  // namespace
