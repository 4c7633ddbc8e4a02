// On every screen shape the scenery has no seams, read from the picture of a headless run (drawn by
// the window's renderer, so built with the window only).
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "tests/app/screens_fit.h"
#include "tests/support/picture_colours.h"

using namespace fittest;

namespace {

// The wash and every row of hills reach both edges of the screen; down both edges, from the top to
// a third of the way down (the top strip over the wash), no row differs sharply from the next.
TEST_P(ScreensFit, TheSceneryHasNoSeams) {
    const Screen s = GetParam();
    std::optional<picturetest::Decoded> picture;
    const Json d = describe(14, 2.5, &picture);
    ASSERT_EQ(d["scenery"].items.size(), 5u);
    for (const Json& layer : d["scenery"].items) {
        const Box b = boxOf(layer);
        EXPECT_TRUE(b.x <= 0 && b.x + b.width >= s.width) << layer["name"].text << " " << show(b);
    }
    ASSERT_TRUE(picture);
    const auto pixel = [&](int x, int row) {
        const std::uint8_t* p = &picture->rgba[(static_cast<std::size_t>(row) * picture->width + x) * 4];
        return picturetest::Rgb{p[0], p[1], p[2]};
    };
    for (const int x : {1, s.width - 2}) {
        int steepest = 0, where = 0;
        for (int row = 1; row < s.height / 3; ++row) {
            const int step = pixel(x, row).distance(pixel(x, row - 1));
            if (step > steepest) steepest = step, where = row;
        }
        EXPECT_LE(steepest, 6) << "column " << x << ", row " << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensFit, ::testing::ValuesIn(kScreens), sizeName);

}  // namespace
