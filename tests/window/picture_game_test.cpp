// Pictures of the real game: level 1 at a known moment drawn off-screen, checked at places worked
// out from the main camera (its background at a corner, every square's face at its centre); and
// `rimwhirl --headless --screenshot` writing the frame in which --at falls, the same every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"
#include "tests/support/picture_colours.h"
#include "tests/support/picture_png_reader.h"

namespace {

constexpr int kWidth = 270, kHeight = 480;  // the phone's shape at a quarter of its pixels
constexpr std::uint64_t kSeed = 7;

using picturetest::near;
using picturetest::Rgb;
using picturetest::toByte;

/// What a face shows at its centre: its tint times the centre of its artwork (none yet: the tint).
Rgb faceColour(const engine::SpriteRenderer& face) {
    engine::Color c = face.color;
    if (const auto& s = face.sprite; s && s->hasPixels()) {
        const std::size_t i = (static_cast<std::size_t>(s->height / 2) * s->width + s->width / 2) * 4;
        c = {c.r * s->pixels[i] / 255.0f, c.g * s->pixels[i + 1] / 255.0f, c.b * s->pixels[i + 2] / 255.0f, c.a};
    }
    return {toByte(c.r), toByte(c.g), toByte(c.b)};
}

class GamePictureTest : public gametest::GameSceneTest {
protected:
    /// Level 1 on a phone-shaped screen, seeded, with the mouse as the input.
    void OpenLevelOne() {
        world.random().setSeed(kSeed);
        run->shuffleSeed = kSeed;
        world.input().setMobilePlatform(false);
        world.input().setScreenSize(kWidth, kHeight);
        Util::SetLastLevelPlayed(1);
        world.loadScene("Game");
    }
    std::vector<std::uint8_t> Picture() {
        engine::OffscreenPicture picture(kWidth, kHeight);
        EXPECT_TRUE(picture.ok()) << picture.error();
        return picture.render(world);
    }
};

}  // namespace

TEST_F(GamePictureTest, LevelOneAtThreeSecondsShowsTheBackgroundAndEverySquareWhereTheCameraPutsIt) {
    OpenLevelOne();
    Frames(180);
    const picturetest::Picture shot{kWidth, kHeight, Picture()};
    engine::Camera* camera = world.mainCamera();
    ASSERT_NE(camera, nullptr);
    const engine::Color bg = camera->backgroundColor;
    EXPECT_TRUE(near(shot.at({0, 0}), {toByte(bg.r), toByte(bg.g), toByte(bg.b)}, 3))
        << "bottom-left corner";

    const std::vector<DotManager*> squares = SquaresInPlay();
    ASSERT_FALSE(squares.empty());
    for (DotManager* square : squares) {
        const engine::SpriteRenderer* face = VisibleFace(*square);
        ASSERT_NE(face, nullptr);
        const engine::Vec2 at = camera->worldToScreen(face->transform().position(), kWidth, kHeight);
        ASSERT_TRUE(shot.inside(at)) << "square off the screen";
        EXPECT_TRUE(near(shot.at(at), faceColour(*face), 12))
            << "square at " << at.x << ", " << at.y << (square->isBlack() ? " (black)" : "");
    }
}

namespace {

std::vector<std::uint8_t> readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(ScreenshotCommand, WritesTheFrameInWhichTheTimeAskedFalls) {
    const auto dir = std::filesystem::temp_directory_path() / ("rimwhirl_shot_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Each run starts from the same fresh progress, seed and level, and ends at its picture.
    int run = 0;
    auto shoot = [&](const std::string& at) -> std::vector<std::uint8_t> {
        const auto png = dir / ("at" + at + ".png");
        const std::string command = std::string(RIMWHIRL_EXE) + " --headless --level 1 --seed 7 --screen 270x480" +
                                    " --data-dir " + (dir / ("data" + std::to_string(run++))).string() +
                                    " --screenshot " + png.string() + " --at " + at + " 2>" +
                                    (dir / "err.txt").string();
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        const auto decoded = picturetest::decode(readFile(png));
        if (!decoded) return {};
        EXPECT_EQ(decoded->width, kWidth);
        EXPECT_EQ(decoded->height, kHeight);
        return decoded->rgba;
    };
    // Frames end at k / 60 s: 2.49 s and 2.5 s fall in the 150th frame, 2.48 s in the 149th.
    const auto frame150 = shoot("2.5");
    ASSERT_FALSE(frame150.empty());
    EXPECT_TRUE(frame150 == shoot("2.5")) << "the same command draws the same picture";
    EXPECT_TRUE(frame150 == shoot("2.49")) << "a time within the frame shows that frame";
    EXPECT_FALSE(frame150 == shoot("2.48")) << "the frame before differs: the runner laps";
    std::filesystem::remove_all(dir);
}
