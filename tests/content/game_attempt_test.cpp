// The set-up of an attempt, the runner's rise and fall, the runner's lap and the ring's turning,
// on the real scene at 60 frames a second.
#include <cmath>
#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::GameSceneTest;

constexpr float kFloor = 4.19f;
constexpr float kRing = 10;

float Wrap180(float degrees) { return std::remainder(degrees, 360.0f); }

class GameAttemptTest : public GameSceneTest {
protected:
    /// Opens the scene and runs until the first set-up (level 1 on a fresh store) has been made.
    void OpenUntilSetUp() {
        Open();
        ASSERT_GT(FramesUntil([&] { return trace.count("level_started") > 0; }, 60), 0);
    }
};

// --- set-up -------------------------------------------------------------------------------------

// 0.3 s delay, 1 s growth, 1 s wait: 138 frames.
TEST_F(GameAttemptTest, PlayStartsTwoPointThreeSecondsAfterSetUp) {
    OpenUntilSetUp();
    const long setUp = trace.lastFrame("level_started");
    EXPECT_FALSE(game().guyAnim()->m_collider->enabled());
    UntilPlay();
    EXPECT_EQ(trace.lastFrame("play_started") - setUp, 138);
    EXPECT_TRUE(game().guyAnim()->m_collider->enabled());
    EXPECT_TRUE(game().sequence.isActive());
}

// A second set-up while the ring grows (the growth is killed) or during the 1 s wait (the pending
// start of play is cancelled): play starts once, 2.3 s after the second.
TEST_F(GameAttemptTest, ASecondSetUpRestartsTheCount) {
    OpenUntilSetUp();
    for (int framesBeforeSecond : {30, 100}) {
        SCOPED_TRACE(framesBeforeSecond);
        RunInFrame([&] { canvas().PlayLevel(1); });
        Frames(framesBeforeSecond);
        RunInFrame([&] { canvas().PlayLevel(1); });
        const long second = world.time().frameCount();
        const int before = trace.count("play_started");
        UntilPlay();
        EXPECT_EQ(trace.count("play_started"), before + 1);
        EXPECT_EQ(trace.lastFrame("play_started") - second, 138);
    }
}

TEST_F(GameAttemptTest, OddLevelsTurnTheRingOneWayAndEvenLevelsTheOther) {
    OpenUntilSetUp();
    for (int level : {1, 2, 7, 12}) {
        RunInFrame([&] { canvas().PlayLevel(level); });
        EXPECT_EQ(game().rotateVector.z, level % 2 == 1 ? 1.0f : -1.0f) << "level " << level;
    }
}

// The touch lists are class-wide: a controller made by a scene reload must be the only listener.
TEST_F(GameAttemptTest, AReloadedSceneLeavesOneControllerListening) {
    OpenUntilSetUp();
    world.loadScene("Game");
    EXPECT_EQ(InputTouch::onTouchDown.ListenerCount(), 1);
    EXPECT_EQ(InputTouch::onTouchUp.ListenerCount(), 1);
    Frames(10);
    Press();
    Frames(9);
    EXPECT_FLOAT_EQ(playerY(), kRing);
}

// --- rise and fall (during the set-up, while the runner's collider is off) ----------------------

TEST_F(GameAttemptTest, AFullRiseAndAFullFallTakeWaitTime) {
    OpenUntilSetUp();
    Press();
    Frames(8);
    EXPECT_GT(playerY(), kFloor);
    EXPECT_LT(playerY(), kRing);
    Frames(1);
    EXPECT_FLOAT_EQ(playerY(), kRing);

    Release();
    Frames(8);
    EXPECT_GT(playerY(), kFloor);
    Frames(1);
    EXPECT_FLOAT_EQ(playerY(), kFloor);
    EXPECT_EQ(game().guyAnim()->animator->currentState(), "GuyAnimLegs");
}

TEST_F(GameAttemptTest, AReleaseHalfWayUpFallsInHalfTheTime) {
    OpenUntilSetUp();
    world.input().touchBegan(0, {1070, 960});  // in the ignored strip: no rise
    Frames(1);
    engine::Vec3 p = player().localPosition();
    player().setLocalPosition({p.x, 7.095f, p.z});
    Release();
    float last = playerY();
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        EXPECT_LT(playerY(), last);
        last = playerY();
    }
    EXPECT_GT(playerY(), kFloor);
    Frames(1);  // 0.075 s
    EXPECT_FLOAT_EQ(playerY(), kFloor);
}

TEST_F(GameAttemptTest, APressAtTheRingTakesNoTime) {
    OpenUntilSetUp();
    Press();
    Frames(9);
    const engine::TweenHandle rise = game().jumpTweener;
    world.input().touchBegan(1, kCentre);
    Frames(1);
    EXPECT_NE(game().jumpTweener, rise);
    Frames(1);
    EXPECT_FALSE(game().jumpTweener.isActive());
    EXPECT_FLOAT_EQ(playerY(), kRing);
}

// The last tenth of the screen along x or along y belongs to the menu: a press there does not
// raise the runner. A release ends its press wherever it is: one there drops a risen runner.
TEST_F(GameAttemptTest, PressesInTheMenuStripsAreIgnoredReleasesThereAreNot) {
    OpenUntilSetUp();
    for (engine::Vec2 strip : {engine::Vec2{0.95f * 1080, 960}, engine::Vec2{540, 0.95f * 1920}}) {
        SCOPED_TRACE(strip.x);
        Press(strip);
        Frames(12);
        EXPECT_FLOAT_EQ(playerY(), kFloor);
        Release(strip);
        Press(kCentre);
        Frames(12);
        ASSERT_FLOAT_EQ(playerY(), kRing);
        Release(strip);
        Frames(12);
        EXPECT_FLOAT_EQ(playerY(), kFloor);
    }
    EXPECT_EQ(trace.count("play_started"), 0);  // all of it during the set-up
}

// --- the runner's lap ---------------------------------------------------------------------------

// Laps of 5 s, the first about (0, 0, -1), each the other way round from the one before; the
// runner faces its direction of travel (X scale 1 while turning clockwise, -1 the other way).
TEST_F(GameAttemptTest, FourLapsInTwentySecondsAlternateDirectionAndFacing) {
    OpenUntilSetUp();
    struct Lap {
        float sign;
        int frames;
        float turned;
        float facing;
    };
    std::vector<Lap> laps;
    float previous = game().rotatePlayer->localRotation();
    for (int i = 0; i < 1200; ++i) {
        Frames(1);
        const float now = game().rotatePlayer->localRotation();
        const float step = Wrap180(now - previous);
        previous = now;
        const float sign = step < 0 ? -1.0f : 1.0f;
        if (laps.empty() || laps.back().sign != sign) laps.push_back({sign, 0, 0, 0});
        Lap& lap = laps.back();
        ++lap.frames;
        lap.turned += step;
        if (lap.frames == 150) lap.facing = player().localScale().x;
    }
    ASSERT_EQ(laps.size(), 4u);
    for (std::size_t i = 0; i < laps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(laps[i].sign, i % 2 == 0 ? -1.0f : 1.0f);
        EXPECT_EQ(laps[i].frames, 300);
        EXPECT_NEAR(laps[i].turned, 360 * laps[i].sign, 1e-2);
        EXPECT_EQ(laps[i].facing, -laps[i].sign);
    }
}

// --- the ring's turning -------------------------------------------------------------------------

// Level 1 is odd and loops back and forth: every 19 s step ends 360 to 519 degrees below zero,
// and the ring never swings back.
TEST_F(GameAttemptTest, OnAnOddLevelTheRingNeverTurnsBack) {
    OpenUntilSetUp();
    UntilPlay();
    EXPECT_EQ(game().loopType, engine::LoopMode::Yoyo);
    engine::Transform& ring = *game().obstaclesParent;
    std::vector<float> stepEnds;
    float previous = ring.rotation();
    for (int i = 0; i < 3 * 19 * 60 + 10; ++i) {
        Frames(1);
        const float now = ring.rotation();
        ASSERT_LE(Wrap180(now - previous), 1e-3f) << "frame " << i;
        if (now - previous > 180) stepEnds.push_back(previous);  // a new step reads the wrapped angle
        previous = now;
    }
    ASSERT_EQ(stepEnds.size(), 3u);
    for (float end : stepEnds) {
        EXPECT_EQ(end, std::round(end));
        EXPECT_GE(end, -519);
        EXPECT_LE(end, -360);
    }
}

// Level 12: 18 s steps on OutQuart, turning towards a target of 360 to 519 degrees.
TEST_F(GameAttemptTest, EachStepOfLevelTwelveLastsEighteenSecondsOnOutQuart) {
    StoreProgress(12, 12);
    OpenUntilSetUp();
    UntilPlay();
    engine::Transform& ring = *game().obstaclesParent;
    const float start = ring.eulerAngles().z;
    Frames(270);  // a quarter of the step
    const float quarter = ring.rotation();
    Frames(1079 - 270);
    const float beforeEnd = ring.rotation();
    Frames(1);
    const float target = ring.rotation();
    EXPECT_EQ(target, std::round(target));
    EXPECT_GE(target, 360);
    EXPECT_LT(target, 520);
    EXPECT_LE(beforeEnd, target);
    Frames(1);  // the next step starts from the wrapped angle
    EXPECT_LT(ring.rotation(), 360);
    EXPECT_NEAR(quarter, start + (target - start) * engine::evaluateEase(engine::Ease::OutQuart, 0.25f), 1e-2);
}

// The renewal kills the sequence it replaces.
TEST_F(GameAttemptTest, TwoCallsOfSequenceLogicLeaveOneTurningSequence) {
    OpenUntilSetUp();
    UntilPlay();
    Frames(1);
    const engine::SequenceHandle first = game().sequence;
    const int running = world.tweens().activeCount();
    GameManagerTestAccess::SequenceLogic(game());
    const engine::SequenceHandle second = game().sequence;
    GameManagerTestAccess::SequenceLogic(game());
    Frames(1);
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(second.isActive());
    EXPECT_TRUE(game().sequence.isActive());
    EXPECT_EQ(world.tweens().activeCount(), running);
}

}  // namespace
