// A window run on a virtual X display, played with xdotool (Space held into a dark square, the
// window hidden), records itself to the data folder's last-run.replay without being
// asked; that recording played headless from the same starting store (at level 20) gives the same
// trace, line for line, and the same progress.
// Needs Xvfb and xdotool (scripts/setup installs them); skipped without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/window/x11_run.h"

namespace fs = std::filesystem;

namespace {

// The trace lines of a run's output (its other lines are log lines).
std::string traceLines(const std::string& transcript) {
    std::istringstream in(transcript);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"t\":", 0) == 0) out += line + "\n";
    return out;
}

std::string stored(const fs::path& dataDir) {
    engine::Log log;
    std::string error;
    auto store = engine::SqliteStore::open(dataDir, log, error);
    if (!store) return error;
    std::string all;
    for (const char* key : {"LEVEL_PLAYED", "LEVEL", "NUMOFLEVELPLAYED"})
        all += std::string(key) + "=" + std::to_string(store->getInt(key, -1)) + ";";
    return all;
}

TEST(WindowReplay, AWindowRunPlaysAgainHeadlessWithTheSameTrace) {
    if (!x11test::onPath("Xvfb") || !x11test::onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const fs::path dir = fs::path(::testing::TempDir()) / ("rimwhirl-replay-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    std::unique_ptr<x11test::Child> xvfb;
    const std::string display = x11test::startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";

    const std::vector<std::string> env{"DISPLAY=" + display, "HOME=" + (dir / "home").string(), "SDL_AUDIODRIVER=dummy",
                                       "XDG_DATA_HOME=", "RIMWHIRL_DATA_DIR="};
    // Level 20, where Space held meets a dark square; the replay starts from a copy of this store.
    {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir / "window", log, error);
        ASSERT_TRUE(store) << error;
        store->setInt("LEVEL_PLAYED", 20);
        store->setInt("LEVEL", 20);
    }
    fs::copy(dir / "window", dir / "replay", fs::copy_options::recursive);
    std::string windowTrace;
    {
        // A fixed seed: with some draws of the dark squares, Space held from the start wins level 20.
        x11test::Child game(
            {RIMWHIRL_EXE, "--data-dir", (dir / "window").string(), "--seed", "7", "--trace", "--verbose"}, env);
        ASSERT_TRUE(game.waitFor("\"play_started\"")) << game.transcript();
        const std::string window = x11test::xdotool(display, {"search", "--pid", std::to_string(game.pid())});
        ASSERT_FALSE(window.empty()) << "no window of the game's";
        x11test::xdotool(display, {"windowfocus", "--sync", window});
        x11test::xdotool(display, {"keydown", "space"});
        ASSERT_TRUE(game.waitFor("\"game_over\"")) << game.transcript();
        x11test::xdotool(display, {"keyup", "space"});
        x11test::xdotool(display, {"windowunmap", window});
        ASSERT_TRUE(game.waitFor("window: paused")) << game.transcript();
        game.stop(SIGTERM);
        windowTrace = traceLines(game.transcript());
    }
    const fs::path recording = dir / "window" / "last-run.replay";
    ASSERT_TRUE(fs::exists(recording));
    x11test::Child replay(
        {RIMWHIRL_EXE, "--data-dir", (dir / "replay").string(), "--replay", recording.string(), "--trace"}, env);
    replay.waitFor("\n\x01");  // to the end of its output
    EXPECT_EQ(replay.stop(0), 0) << replay.transcript();
    EXPECT_NE(windowTrace.find("\"game_over\""), std::string::npos);
    EXPECT_EQ(traceLines(replay.transcript()), windowTrace);
    EXPECT_EQ(stored(dir / "replay"), stored(dir / "window"));
    std::ifstream in(recording);
    std::string file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(file.find(" kd"), std::string::npos);
    EXPECT_NE(file.find(" f 0"), std::string::npos);
    xvfb->stop(SIGTERM);
    fs::remove_all(dir);
}

}  // namespace
