// Every screen shape shows the whole game and a reachable interface, read back from `--headless
// --describe` on phones from 9:20 to 9:16 and on landscape windows (the scenery's seams:
// tests/window/screens_seams_test.cpp).
#include <gtest/gtest.h>

#include <string>

#include "tests/app/screens_fit.h"

using namespace fittest;

namespace {

// Early in play and after the ring has turned a while, every square and the runner are on screen.
TEST_P(ScreensFit, TheWholeRingIsInView) {
    for (const int level : {14, 34}) {
        for (const double at : {2.5, 9.0}) {
            SCOPED_TRACE("level " + std::to_string(level) + " at " + std::to_string(at));
            const Json d = describe(level, at);
            EXPECT_FALSE(d["squares"].items.empty());
            for (const Json& square : d["squares"].items) EXPECT_TRUE(inside(boxOf(square))) << show(boxOf(square));
            EXPECT_TRUE(inside(boxOf(d["runner"]))) << show(boxOf(d["runner"]));
        }
    }
}

// At level 888 the label is at its widest: it meets no button; previous and next mirror each other;
// every button is on screen, clear of the edges, and big enough for a finger on a phone.
TEST_P(ScreensFit, TheInterfaceNeverOverlapsAndStaysReachable) {
    const Screen s = GetParam();
    const Json d = describe(888, 2.5);
    const Json* label = nullptr;
    for (const Json& l : d["labels"].items)
        if (l["name"].text == "LevelText") label = &l;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"].text, "Level 888 / 999");
    EXPECT_TRUE(inside(boxOf(*label))) << show(boxOf(*label));

    std::optional<Box> previous, next;
    for (const Json& button : d["buttons"].items) {
        const Box b = boxOf(button);
        SCOPED_TRACE(button["name"].text + " " + show(b));
        if (button["name"].text == "ButtonPreviousLevel") previous = b;
        if (button["name"].text == "ButtonNextLevel") next = b;
        if (b.width == 0) continue;  // shrunk away (the unlock offer before a failure)
        EXPECT_FALSE(overlap(b, boxOf(*label)));
        EXPECT_GE(b.x, 8);
        EXPECT_GE(b.y, 8);
        EXPECT_LE(b.x + b.width, s.width - 8);
        EXPECT_LE(b.y + b.height, s.height - 8);
        if (s.phone) {
            EXPECT_GE(b.width, 44);
            EXPECT_GE(b.height, 44);
        }
    }
    ASSERT_TRUE(previous && next);
    EXPECT_NEAR(previous->x + next->x + next->width, s.width, 0.1);
    EXPECT_NEAR(previous->y, next->y, 0.1);
    EXPECT_NEAR(previous->width, next->width, 0.1);
}


INSTANTIATE_TEST_SUITE_P(Sizes, ScreensFit, ::testing::ValuesIn(kScreens), sizeName);

}  // namespace
