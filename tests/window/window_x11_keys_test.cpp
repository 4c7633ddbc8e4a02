// The game in a real window on a virtual X display (Xvfb), played by xdotool as a player would:
// Space held until the runner hits a dark square, the rate prompt opening at that end of an
// attempt (the stored count at 30), then Space and Up while the popup is up. They must click
// nothing: no link opened (a stand-in xdg-open on PATH notes every call), the count still 30.
// Needs Xvfb and xdotool (scripts/setup installs them); skipped without them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/window/x11_run.h"

namespace fs = std::filesystem;

namespace {

using x11test::Child;
using x11test::onPath;
using x11test::xdotool;

class WindowOnX11 : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool (scripts/setup)";
        dir = fs::path(::testing::TempDir()) / ("rimwhirl-x11-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "bin");
        fs::create_directories(dir / "home");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    int storedCount() {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir / "data", log, error);
        return store ? store->getInt("NUMOFLEVELPLAYED", -99) : -99;
    }
};

}  // namespace

TEST_F(WindowOnX11, SpaceAndUpAtTheRatePromptOpenNoLink) {
    {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir / "data", log, error);
        ASSERT_TRUE(store) << error;
        store->setInt("LEVEL_PLAYED", 20);
        store->setInt("LEVEL", 20);
        store->setInt("NUMOFLEVELPLAYED", 30);
    }
    // The system browser's stand-in: notes the address it was asked to open.
    const fs::path opened = dir / "opened.txt";
    {
        std::ofstream opener(dir / "bin" / "xdg-open");
        opener << "#!/bin/sh\necho \"$@\" >> '" << opened.string() << "'\n";
    }
    fs::permissions(dir / "bin" / "xdg-open", fs::perms::owner_all);

    // Xvfb picks a free display and writes its number to fd 3.
    int displayPipe[2];
    ASSERT_EQ(pipe(displayPipe), 0);
    Child xvfb({"Xvfb", "-displayfd", "3", "-screen", "0", "720x1280x24", "-nolisten", "tcp"}, {}, displayPipe[1]);
    close(displayPipe[1]);
    std::string number;
    for (char ch; read(displayPipe[0], &ch, 1) == 1 && ch != '\n';) number += ch;
    close(displayPipe[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number;

    const char* path = std::getenv("PATH");
    Child game({RIMWHIRL_EXE, "--data-dir", (dir / "data").string(), "--seed", "7", "--trace", "--verbose"},
               {"DISPLAY=" + display, "PATH=" + (dir / "bin").string() + ":" + (path ? path : ""),
                "HOME=" + (dir / "home").string(), "SDL_AUDIODRIVER=dummy", "XDG_DATA_HOME=", "RIMWHIRL_DATA_DIR="});
    ASSERT_TRUE(game.waitFor("\"play_started\"")) << game.transcript();
    const std::string window = xdotool(display, {"search", "--pid", std::to_string(game.pid())});
    ASSERT_FALSE(window.empty()) << "no window of the game's";
    xdotool(display, {"windowfocus", "--sync", window});

    // Held at the ring, the runner meets a dark square of level 20; the prompt opens after the
    // failure's camera.
    xdotool(display, {"keydown", "space"});
    ASSERT_TRUE(game.waitFor("\"game_over\"")) << game.transcript();
    xdotool(display, {"keyup", "space"});
    ASSERT_TRUE(game.waitFor("\"rate_prompt_ready\"")) << game.transcript();

    xdotool(display, {"key", "space"});
    xdotool(display, {"key", "Up"});
    xdotool(display, {"keydown", "space", "keydown", "Up", "keyup", "Up", "keyup", "space"});
    // Unmapping the window reaches the game after the keys (one client's requests are handled in
    // order): once it says it is paused (the focus went with the window), the keys have been read.
    xdotool(display, {"windowunmap", window});
    ASSERT_TRUE(game.waitFor("window: paused")) << game.transcript();
    game.stop(SIGTERM);

    EXPECT_EQ(game.count("\"url_opened\""), 0) << game.transcript();
    EXPECT_EQ(game.count("\"rate_choice\""), 0) << game.transcript();
    EXPECT_FALSE(fs::exists(opened)) << "xdg-open was asked to open a link";
    EXPECT_EQ(storedCount(), 30);
    // Every press, the held ones once (not their key repeats), is timed to the frame showing it.
    EXPECT_EQ(game.count("window: 5 presses; press to present mean"), 1) << game.transcript();
    xvfb.stop(SIGTERM);
}
