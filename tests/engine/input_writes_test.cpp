// What feeds the input is told to a recording in the order written, once per write (a cancelled
// mouse press is one write, not a cancel and a release), and applying those writes to a fresh
// input leaves it in the same state; endFrame() and what the UI claims are no writes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"

namespace {

struct Writes final : engine::InputWriteSink {
    std::vector<engine::InputWrite> list;
    void written(const engine::InputWrite& w) override { list.push_back(w); }
};

TEST(InputWrites, AreToldInOrderAndMakeTheSameInputAgain) {
    using Kind = engine::InputWrite::Kind;
    engine::Input original;
    Writes writes;
    original.recordWrites(&writes);
    original.setMobilePlatform(true);
    original.setScreenSize(720, 1280);
    original.touchBegan(3, {10, 20});
    original.claimTouch(3);
    original.touchBegan(4, {30, 40});
    original.pressMouse({5, 6});
    original.cancelMouse();
    original.pressKey();
    original.pressBack();
    original.endFrame();
    original.touchMoved(4, {31, 41});
    original.recordWrites(nullptr);
    original.touchEnded(4, {0, 0});  // not recorded any more

    std::vector<Kind> kinds;
    for (const auto& w : writes.list) kinds.push_back(w.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Mobile, Kind::Screen, Kind::TouchBegan, Kind::TouchBegan, Kind::MouseDown,
                                        Kind::MouseCancel, Kind::KeyDown, Kind::Back, Kind::TouchMoved}));

    engine::Input again;
    for (std::size_t i = 0; i < writes.list.size(); ++i) {
        again.apply(writes.list[i]);
        if (writes.list[i].kind == Kind::TouchBegan && writes.list[i].value == 3) again.claimTouch(3);
        if (writes.list[i].kind == Kind::Back) again.endFrame();
    }
    EXPECT_TRUE(again.isMobilePlatform());
    EXPECT_EQ(again.screenWidth(), 720);
    EXPECT_EQ(again.screenHeight(), 1280);
    ASSERT_EQ(again.touchCount(), 1);
    EXPECT_EQ(again.touch(0).fingerId, 4);
    EXPECT_EQ(again.touch(0).phase, engine::TouchPhase::Moved);
    EXPECT_EQ(again.touch(0).position.x, 31);
    EXPECT_NE(again.claimedTouch(3), nullptr);
    EXPECT_FALSE(again.mouseButton(0));
    EXPECT_TRUE(again.keyHeld());
}

}  // namespace
