// The window's keyboard reaching the game: Space held raises the runner through the same input
// path as a mouse press (InputTouch, the play-area test), releasing it lets the runner sink back.
// Keys play the runner only: they never click a button, and while the rate prompt is up they do
// nothing at all.
#include <gtest/gtest.h>

#include <optional>

#include "engine/input/DeviceInput.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/content/game_scene_fixture.h"
#include "ui/RateUsManager.h"

namespace {

class WindowKeysTest : public gametest::GameSceneTest {
protected:
    std::optional<engine::DeviceInput> device;

    void SetUp() override {
        GameSceneTest::SetUp();
        world.input().setMobilePlatform(false);  // a desktop: the game reads the mouse button
        device.emplace(world.input());
        device->setSizes(540, 960, 1080, 1920);  // a high-DPI window
    }
};

}  // namespace

TEST_F(WindowKeysTest, HoldingSpaceRaisesTheRunnerAndReleasingLetsItFall) {
    Open();
    UntilPlay();
    const float floor = playerY();

    device->key(engine::DeviceInput::Key::Space, true, false);
    Frames(1);
    device->key(engine::DeviceInput::Key::Space, true, true);  // repeats while held change nothing
    Frames(9);
    const float raised = playerY();
    EXPECT_GT(raised, floor + 0.5f) << "a sixth of a second of Space held";

    device->key(engine::DeviceInput::Key::Space, false, false);
    Frames(30);
    EXPECT_LT(playerY(), raised - 0.5f);
    EXPECT_NEAR(playerY(), floor, 0.05f) << "back on the floor half a second later";

    // The rise slashed level 1's only square; at the next level's play Up does the same as Space.
    UntilPlay();
    device->key(engine::DeviceInput::Key::Up, true, false);
    Frames(10);
    EXPECT_GT(playerY(), floor + 0.5f);
}

// A failure with the count at 30 opens the popup, whose first button ("Rate now") lies under the
// screen's centre. Once it has faded in, Space and Up, tapped or held, click nothing there.
TEST_F(WindowKeysTest, KeysNeverClickTheRatePopup) {
    using Key = engine::DeviceInput::Key;
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    StoreProgress(20, 20);
    Open();
    UntilPlay();
    device->key(Key::Space, true, false);
    ASSERT_GT(FramesUntil([&] { return trace.count("game_over") > 0; }, 600), 0) << "held at the ring, a dark square";
    device->key(Key::Space, false, false);
    ASSERT_GT(FramesUntil([&] { return trace.count("rate_prompt_opened") > 0; }, 300), 0);
    RateUsManager& rate = *world.findObjectOfType<RateUsManager>();
    ASSERT_GT(FramesUntil([&] { return rate.listenersAttached(); }, 120), 0);

    device->key(Key::Space, true, false);
    device->key(Key::Space, false, false);  // a tap within one frame
    Frames(1);
    device->key(Key::Up, true, false);
    Frames(10);
    device->key(Key::Up, false, false);
    Frames(1);
    device->key(Key::Space, true, false);
    device->key(Key::Up, true, false);
    Frames(1);
    device->key(Key::Up, false, false);
    device->key(Key::Space, false, false);
    Frames(60);
    EXPECT_EQ(trace.count("rate_choice"), 0);
    EXPECT_EQ(trace.count("url_opened"), 0);
    EXPECT_EQ(store.getInt(Util::NUMOFLEVELPLAYED, 0), 30);
    EXPECT_TRUE(rate.popupCanvasGroup->gameObject().activeSelf());

    // Later: the popup fades out, the level starts again and the keys play once more.
    RunInFrame([&] { rate.OnClickedLater(); });
    UntilPlay();
    const float floor = playerY();
    device->key(Key::Up, true, false);
    Frames(10);
    EXPECT_GT(playerY(), floor + 0.5f);
}

// Escape with the popup up answers "later" (during the opening fade, nothing) instead of quitting;
// with nothing open it quits.
TEST_F(WindowKeysTest, EscapeAtTheRatePopupIsLater) {
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    Open();
    UntilPlay();
    EXPECT_TRUE(device->escape()) << "nothing open: quit";
    RateUsManager& rate = *world.findObjectOfType<RateUsManager>();
    RunInFrame([&] { rate.CheckIfPromptRateDialogue(); });
    Frames(30);
    EXPECT_FALSE(device->escape()) << "fading in";
    Frames(1);
    EXPECT_EQ(trace.count("rate_choice"), 0);
    Frames(30);
    ASSERT_TRUE(rate.listenersAttached());
    EXPECT_FALSE(device->escape());
    Frames(1);
    EXPECT_EQ(trace.count("rate_choice"), 1);
    EXPECT_EQ(store.getInt(Util::NUMOFLEVELPLAYED, -1), 0);
    Frames(61);
    EXPECT_FALSE(rate.popupCanvasGroup->gameObject().activeSelf());
    EXPECT_TRUE(device->escape()) << "closed again: quit";
}
