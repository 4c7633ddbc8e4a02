// The first lesson on level 1 and the pause screen, on the real scene at 60 frames a second.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "tests/content/game_scene_fixture.h"
#include "ui/HowToPlayHint.h"
#include "ui/PauseScreen.h"

namespace {

using gametest::GameSceneTest;

class OverlaysTest : public GameSceneTest {
protected:
    void OpenUntilPlay() {
        Open();
        UntilPlay();
    }
    float HintAlpha() { return world.findObjectOfType<HowToPlayHint>()->group->alpha; }
    PauseScreen& Pause() { return *world.findObjectOfType<PauseScreen>(); }
    bool PauseShown() { return Pause().view->activeInHierarchy(); }
    std::string PauseCount() { return Pause().count->text; }
};

// --- the first lesson ---------------------------------------------------------------------------

// Shown through the set-up until the first press; that press fades it out over 0.4 s (24 frames)
// and it stays away for the rest of the attempt, releases and presses included.
TEST_F(OverlaysTest, TheHintShowsOnLevelOneUntilTheFirstPressAndFadesOut) {
    Open();
    ASSERT_GT(FramesUntil([&] { return trace.count("level_started") > 0; }, 60), 0);
    EXPECT_EQ(HintAlpha(), 1);
    UntilPlay();
    Frames(30);
    EXPECT_EQ(HintAlpha(), 1);
    Press();
    std::vector<float> fade{HintAlpha()};
    for (int i = 0; i < 24 && fade.back() > 0; ++i) {
        Frames(1);
        fade.push_back(HintAlpha());
    }
    EXPECT_NEAR(fade.front(), 1 - 1.0f / 24, 1e-4) << "the press's own frame starts the fade";
    for (std::size_t i = 1; i < fade.size(); ++i) EXPECT_LT(fade[i], fade[i - 1]);
    EXPECT_EQ(fade.back(), 0);
    EXPECT_LE(fade.size(), 24u);
    Release();
    Frames(10);
    Press();
    EXPECT_EQ(HintAlpha(), 0);
}

// Every attempt at level 1 has it again; level 2 reached (by a win, a skip or the stored
// progress) ends it for good, at level 1 too.
TEST_F(OverlaysTest, TheHintIsForLevelOneUntilLevelTwoHasBeenReached) {
    const struct {
        const char* name;
        int last, highest;
        float alpha;
    } rows[] = {
        {"new player", 1, 1, 1},
        {"back at level 1 after reaching 2", 1, 2, 0},
        {"at level 2", 2, 2, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StoreProgress(row.last, row.highest);
        OpenUntilPlay();
        EXPECT_EQ(HintAlpha(), row.alpha);
    }

    StoreProgress(1, 1);
    OpenUntilPlay();
    Press();
    Frames(30);
    RunInFrame([&] { canvas().PlayLevel(1); });  // a new attempt at level 1
    EXPECT_EQ(HintAlpha(), 1);
    RunInFrame([&] { canvas().PlayLevel(2); });
    Frames(30);
    EXPECT_EQ(HintAlpha(), 0);
    RunInFrame([&] { canvas().PlayLevel(1); });
    EXPECT_EQ(HintAlpha(), 0);
}

// --- pausing ------------------------------------------------------------------------------------

// Hidden for 2 s, then shown: "Paused" over the dimmed game while hidden, then 3, 2, 1 for a
// second each with nothing moving, then play from where it stood.
TEST_F(OverlaysTest, AHiddenThenShownGameCountsDownBeforePlayGoesOn) {
    OpenUntilPlay();
    Frames(20);
    const float ring = game().obstaclesParent->localRotation();
    const float lap = game().rotatePlayer->localRotation();
    const double gameTime = world.time().scaledTime();

    world.pause(true);
    EXPECT_EQ(world.time().timeScale(), 0);
    Frames(120);
    EXPECT_TRUE(PauseShown());
    EXPECT_EQ(PauseCount(), "");
    EXPECT_EQ(HintAlpha(), 0) << "the pause screen's labels stand where the hint does";

    world.pause(false);
    std::vector<std::string> counted;
    int frames = 0;
    while (PauseShown() && frames < 400) {
        if (counted.empty() || counted.back() != PauseCount()) counted.push_back(PauseCount());
        EXPECT_EQ(world.time().timeScale(), 0);
        if (frames == 30) Press();  // the dimmed picture takes it: the runner stays down
        else Frames(1);
        ++frames;
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(world.time().scaledTime(), gameTime);
    EXPECT_EQ(game().obstaclesParent->localRotation(), ring);
    EXPECT_EQ(game().rotatePlayer->localRotation(), lap);
    EXPECT_FLOAT_EQ(playerY(), 4.19f);
    EXPECT_FALSE(game().pressedThisAttempt);

    EXPECT_EQ(world.time().timeScale(), 1);
    EXPECT_EQ(HintAlpha(), 1) << "not pressed yet";
    Frames(1);
    EXPECT_NE(game().rotatePlayer->localRotation(), lap);
}

// Hidden again during the count: "Paused" again, and the next return counts from 3.
TEST_F(OverlaysTest, APauseDuringTheCountStartsItAgainOnTheNextReturn) {
    OpenUntilPlay();
    world.pause(true);
    world.pause(false);
    Frames(90);
    EXPECT_EQ(PauseCount(), "2");
    world.pause(true);
    EXPECT_EQ(PauseCount(), "");
    Frames(200);
    EXPECT_TRUE(PauseShown());
    world.pause(false);
    EXPECT_EQ(PauseCount(), "3");
    Frames(179);
    EXPECT_TRUE(PauseShown());
    Frames(1);
    EXPECT_FALSE(PauseShown());
    EXPECT_EQ(world.time().timeScale(), 1);
}

// Paused while game time already stood still (the rate prompt): the count gives that back.
TEST_F(OverlaysTest, TheCountGivesBackTheStillTimeItFound) {
    OpenUntilPlay();
    world.time().setTimeScale(0);
    world.pause(true);
    world.pause(false);
    Frames(180);
    EXPECT_FALSE(PauseShown());
    EXPECT_EQ(world.time().timeScale(), 0);
}

}  // namespace
