// Every screen shape shows the whole game, a reachable interface and scenery without seams, read
// back from `--headless --describe` (and its picture) on phones from 9:20 to 9:16 and on landscape
// windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/json_reader.h"
#include "tests/app/run_rimwhirl.h"
#include "tests/support/picture_colours.h"
#include "tests/support/picture_png_reader.h"

namespace fs = std::filesystem;
using jsontest::Json;

namespace {

struct Screen {
    int width, height;
    bool phone;  // the touch areas must be at least 44 x 44 pixels
};

const Screen kScreens[] = {{360, 800, true},    {390, 844, true},   {412, 915, true},   {540, 960, false},
                           {1080, 2400, false}, {1280, 720, false}, {1920, 1080, false}};

struct Box {
    double x, y, width, height;
};

Box boxOf(const Json& j) { return {j["x"].number, j["y"].number, j["width"].number, j["height"].number}; }

bool overlap(const Box& a, const Box& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string show(const Box& b) {
    return std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.width) + "x" +
           std::to_string(b.height);
}

class ScreensFit : public ::testing::TestWithParam<Screen> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rimwhirl-fit-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// What is on screen at `at` seconds of a fresh run of `level`; with `picture`, the frame too.
    Json describe(int level, double at, std::optional<picturetest::Decoded>* picture = nullptr) {
        const Screen s = GetParam();
        const std::string name = "l" + std::to_string(level) + "-" + std::to_string(at);
        const fs::path file = dir_ / (name + ".json"), png = dir_ / (name + ".png");
        const std::string screen = std::to_string(s.width) + "x" + std::to_string(s.height);
        std::vector<std::string> args = {"--headless", "--data-dir", (dir_ / name).string(), "--seed", "1"};
        args.insert(args.end(), {"--level", std::to_string(level), "--screen", screen});
        args.insert(args.end(), {"--describe", file.string(), "--at", std::to_string(at)});
        if (picture) args.insert(args.end(), {"--screenshot", png.string()});
        const runtest::Result r = runtest::runRimwhirl(dir_, args);
        EXPECT_EQ(r.status, 0) << r.err;
        if (picture) {
            const std::string bytes = runtest::readFile(png);
            *picture = picturetest::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        }
        const auto json = jsontest::parseJson(runtest::readFile(file));
        EXPECT_TRUE(json) << runtest::readFile(file);
        return json.value_or(Json{});
    }

    bool inside(const Box& b) const {
        const Screen s = GetParam();
        return b.x >= 0 && b.y >= 0 && b.x + b.width <= s.width && b.y + b.height <= s.height;
    }

    fs::path dir_;
};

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

#ifdef RIMWHIRL_HAS_WINDOW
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
#endif

INSTANTIATE_TEST_SUITE_P(Sizes, ScreensFit, ::testing::ValuesIn(kScreens), [](const auto& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
});

}  // namespace
