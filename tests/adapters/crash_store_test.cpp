// The progress file against a process killed in the middle of its writes: a child keeps storing
// ever higher levels and reports each one once setInt has returned; the test kills it with
// SIGKILL at a random moment, 200 times in a row on the same file. After every kill the store must
// open as it is (nothing set aside, no warning) and hold the last level reported or the one after
// it (written but killed before it could report), never an older value and never garbage; the
// key nobody writes keeps its value throughout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 200;
constexpr std::uint32_t kSeed = 20240607;
// Each child lives up to this long; with durable writes of a few milliseconds each, the kills
// land before the first write, between writes and inside them.
constexpr int kMaxLifeMicroseconds = 12000;
constexpr const char* kLevelKey = "LEVEL_PLAYED";
constexpr const char* kUntouchedKey = "NUMOFLEVELPLAYED";
constexpr int kUntouchedValue = 4242;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "rimwhirl-crash-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// The child: stores first, first + 1, ... and writes each value to `ack` after setInt returned.
// Never returns; ends by _exit so no test machinery runs in it.
[[noreturn]] void writeLevels(const fs::path& dir, int first, int ack) {
    engine::Log log;
    std::string error;
    auto store = engine::SqliteStore::open(dir, log, error);
    if (!store) _exit(3);
    for (int v = first; v < first + 1000000; ++v) {
        store->setInt(kLevelKey, v);
        if (write(ack, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
    }
    _exit(0);
}

// Reads every value waiting in the pipe (its read end does not block); keeps the last one in `last`.
void drain(int fd, int& last, int& count) {
    int buffer[256];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        // The child writes whole ints with single write calls, so a pipe never splits one.
        const int values = static_cast<int>(n / static_cast<ssize_t>(sizeof(int)));
        if (values > 0) last = buffer[values - 1];
        count += values;
    }
}

TEST(CrashStore, KilledWritersLeaveTheLastReportedLevelOrTheNext) {
    TempDir dir;
    {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir.path, log, error);
        ASSERT_TRUE(store) << error;
        store->setInt(kLevelKey, 0);
        store->setInt(kUntouchedKey, kUntouchedValue);
    }

    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> life(0, kMaxLifeMicroseconds);
    int stored = 0;  // the value found after the previous kill
    int killedInsideAWrite = 0, killedBeforeAnyWrite = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round) + " of seed " + std::to_string(kSeed));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            writeLevels(dir.path, stored + 1, pipeFds[1]);
        }
        close(pipeFds[1]);
        fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

        // Take the reports as they come (the pipe never fills) until the moment of the kill.
        int last = stored, reported = 0;
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(life(random));
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::nanoseconds>(killAt - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            const timespec wait{0, static_cast<long>(left.count())};
            pollfd p{pipeFds[0], POLLIN, 0};
            if (ppoll(&p, 1, &wait, nullptr) > 0) {
                const int before = reported;
                drain(pipeFds[0], last, reported);
                if (reported == before) break;  // the child ended on its own
            }
        }
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped by itself: " << status;
        drain(pipeFds[0], last, reported);
        close(pipeFds[0]);

        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir.path, log, error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
        ASSERT_TRUE(store->hasKey(kLevelKey));
        const int found = store->getInt(kLevelKey, -1);
        ASSERT_TRUE(found == last || found == last + 1)
            << "last reported " << last << ", found " << found << " after " << reported << " reports";
        EXPECT_EQ(store->getInt(kUntouchedKey), kUntouchedValue);
        killedInsideAWrite += found == last + 1;
        killedBeforeAnyWrite += found == stored;
        stored = found;
    }
    for (const auto& entry : fs::directory_iterator(dir.path))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    // Not a condition of the test (it depends on the machine's speed), but it shows the kills
    // landed where they should: look here when the figures are all zero.
    std::printf("crash test: %d kills, final level %d, %d after a write that was not reported, %d before any write\n",
                kKills, stored, killedInsideAWrite, killedBeforeAnyWrite);
}

}  // namespace
