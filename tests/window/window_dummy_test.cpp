// The window on SDL's dummy video and audio drivers (no display needed): it opens, hands the game
// its drawable size, draws exactly what the off-screen pictures draw, and the executable runs
// --frames N and --screenshot in a window.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/sdl/OffscreenPicture.h"
#include "engine/backend/sdl/Window.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/picture_png_reader.h"

namespace {

// SDL reads both variables when its video and audio subsystems start, so they must be set before a
// test opens a window. Programs started with std::system inherit them too, which keeps the
// executable in the last of these tests off the real display.
class DummyWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
};

}  // namespace

TEST_F(DummyWindowTest, DrawsWhatTheOffscreenPictureDraws) {
    engine::World world;
    engine::GameObject& cam = world.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<engine::Camera>().backgroundColor = {0.3f, 0.1f, 0.5f, 1};
    engine::GameObject& square = world.createObject("square");
    // The square is 1.5 units across (150 pixels at 100 a unit), off centre and turned, so a
    // picture drawn mirrored or shifted on one side cannot match the other.
    square.transform().setLocalPosition({1, 2, 0});
    square.transform().setLocalRotation(20);
    auto& r = square.addComponent<engine::SpriteRenderer>();
    r.sprite = engine::Sprite::create("square", 150, 150, 100, {0.5f, 0.5f}, {1, 0.8f, 0.2f, 1});

    engine::Window window;
    std::string error;
    engine::WindowSettings settings;
    settings.vsync = false;
    ASSERT_TRUE(window.open(settings, error)) << error;

    std::vector<std::uint8_t> shown;
    for (int frame = 0; frame < 3; ++frame) {
        const auto duration = window.beginFrame(world);
        ASSERT_TRUE(duration);
        EXPECT_GT(*duration, 0);
        world.frame(*duration);
        world.input().endFrame();
        // Only the third frame is read back. The world is not advanced after it, so the off-screen
        // picture below draws the same state.
        window.endFrame(world, frame == 2 ? &shown : nullptr);
    }
    EXPECT_EQ(world.input().screenWidth(), window.width());
    EXPECT_EQ(world.input().screenHeight(), window.height());
    EXPECT_GT(window.height(), window.width()) << "portrait";
    EXPECT_EQ(window.stats().frames, 3);

    engine::OffscreenPicture picture(window.width(), window.height());
    ASSERT_TRUE(picture.ok()) << picture.error();
    // Compares whole buffers byte for byte, which needs the off-screen picture to have the
    // window's own size.
    EXPECT_EQ(shown, picture.render(world));
}

TEST_F(DummyWindowTest, PausedItDrawsItsPictureOnceAndThenOnlyWhenUncovered) {
    engine::World world;
    engine::Window window;
    std::string error;
    engine::WindowSettings settings;
    settings.vsync = false;
    settings.sound = false;
    ASSERT_TRUE(window.open(settings, error)) << error;
    // A failed ASSERT here leaves only the lambda, and the test body goes on to its next check.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(window.beginFrame(world));
            world.frame(1.0 / 60);
            world.input().endFrame();
            window.endFrame(world);
        }
    };
    // SDL_PushEvent copies the event into the queue, so the local may go out of scope. The
    // windowID stays 0.
    auto windowEvent = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    };
    // The drawn count runs 3, then 4 after three unfocused frames, 5 after two more with one
    // expose, and 7 once focus is back for two. Timed frames are the 3 before and the 2 after,
    // hence 5.
    frames(3);
    EXPECT_EQ(window.stats().drawn, 3);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    frames(3);
    EXPECT_TRUE(window.paused());
    EXPECT_EQ(window.stats().drawn, 4) << "the paused picture, once";
    windowEvent(SDL_WINDOWEVENT_EXPOSED);
    frames(2);
    EXPECT_EQ(window.stats().drawn, 5);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    frames(2);
    EXPECT_FALSE(window.paused());
    EXPECT_EQ(window.stats().drawn, 7);
    EXPECT_EQ(window.stats().frames, 5) << "paused frames are left out of the timings";

    // Hidden (as window managers without the desktop hints minimise): nothing drawn.
    SDL_Window* shown = nullptr;
    // Looks the SDL window up by id, as earlier tests in the same process may have used the low
    // ids. The first hit is taken, so no other window may be open.
    for (Uint32 id = 1; id < 1000 && !shown; ++id) shown = SDL_GetWindowFromID(id);
    ASSERT_NE(shown, nullptr);
    SDL_HideWindow(shown);
    frames(2);
    EXPECT_TRUE(window.paused());
    EXPECT_EQ(window.stats().drawn, 7);
}

TEST_F(DummyWindowTest, TheExecutableRunsFramesAndTakesScreenshotsInAWindow) {
    // The process id keeps parallel runs apart; clearing first drops leftovers from an earlier
    // process with the same id.
    const auto dir = std::filesystem::temp_directory_path() / ("rimwhirl_window_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string base = std::string(RIMWHIRL_EXE) + " --data-dir " + (dir / "data").string();
    const std::string quiet = " 2>" + (dir / "err.txt").string();
    EXPECT_EQ(std::system((base + " --frames 5" + quiet).c_str()), 0);

    const auto png = dir / "window.png";
    ASSERT_EQ(std::system((base + " --level 1 --seed 7 --screenshot " + png.string() + " --at 0.25" + quiet).c_str()),
              0);
    std::ifstream in(png, std::ios::binary);
    const auto decoded = picturetest::decode({std::istreambuf_iterator<char>(in), {}});
    ASSERT_TRUE(decoded);
    EXPECT_GT(decoded->height, decoded->width);
    std::filesystem::remove_all(dir);
}

// Which devices count as something to draw on: without one the window takes the software renderer.
TEST(GraphicsDevice, ADrmCardARenderNodeOrAnNvidiaDeviceCounts) {
    // A dri folder alone is not enough: by-path/x creates one and still must not count.
    const struct {
        const char* file;  // made under a fresh /dev stand-in; nullptr for none
        bool counts;
    } cases[] = {{nullptr, false},         {"dri/card0", true}, {"dri/renderD128", true},
                 {"dri/by-path/x", false}, {"nvidia0", true},   {"fb0", false}};
    for (const auto& c : cases) {
        // mkdtemp writes the final name over the X's, so this must be a writable array, made anew
        // for each case.
        char pattern[] = "/tmp/rimwhirl-dev-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::filesystem::path dev = pattern;
        if (c.file) {
            std::filesystem::create_directories((dev / c.file).parent_path());
            // The temporary stream closes at the end of the statement, so the file exists before
            // the check. It is an ordinary file, so a match cannot depend on its being a device
            // node.
            std::ofstream(dev / c.file).put('\n');
        }
        EXPECT_EQ(engine::hasGraphicsDevice(dev.string()), c.counts) << (c.file ? c.file : "nothing");
        std::filesystem::remove_all(dev);
    }
}
