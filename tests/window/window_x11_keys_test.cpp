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

namespace fs = std::filesystem;

namespace {

constexpr int kWaitSeconds = 60;  // for any one thing the game should do; it takes a few seconds

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start && access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

/// A child process whose standard output and error (together) the test reads line by line.
class Child {
public:
    /// Starts `args` with `env` added; `extraFd`, when given, becomes the child's fd 3.
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, int extraFd = -1) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (extraFd >= 0) dup2(extraFd, 3);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
    }
    ~Child() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    pid_t pid() const { return pid_; }

    /// Reads until a line containing `text` has come, or the wait is over or the output ends.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kWaitSeconds);
        for (;;) {
            for (std::size_t nl; (nl = pending_.find('\n')) != std::string::npos;) {
                const std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                lines_.push_back(line);
                if (line.find(text) != std::string::npos) return true;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            pending_.append(buffer, static_cast<std::size_t>(n));
        }
    }
    /// Every line read so far that contains `text`.
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : lines_) n += line.find(text) != std::string::npos;
        return n;
    }
    std::string transcript() const {
        std::string all;
        for (const std::string& line : lines_) all += line + "\n";
        return all;
    }
    /// Asks the child to end and waits for it; its exit status, or -1 for a signal.
    int stop(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        while (waitFor("\n\x01")) {
        }  // the rest of its output, for the transcript
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    std::string pending_;
    std::vector<std::string> lines_;
};

/// Runs xdotool on the display and waits for it; its first line of output.
std::string xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> all{"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    Child c(all, {"DISPLAY=" + display});
    c.waitFor("\n\x01");  // to the end of its output
    const std::string out = c.transcript();
    c.stop(0);
    return out.substr(0, out.find('\n'));
}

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
