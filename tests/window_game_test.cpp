// The window's keyboard reaching the game: Space held raises the runner through the same input
// path as a mouse press (InputTouch, the play-area test), releasing it lets the runner sink back.
#ifdef RIMWHIRL_HAS_WINDOW

#include <gtest/gtest.h>

#include <optional>

#include "engine/backend/sdl/DeviceInput.h"
#include "tests/game_scene_fixture.h"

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

#endif  // RIMWHIRL_HAS_WINDOW
