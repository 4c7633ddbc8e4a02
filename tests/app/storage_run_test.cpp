// The built game playing 300 simulated seconds while its progress cannot be written: it must reach
// exactly the level it reaches on a working disk, show the failure once on stderr, and end with
// status 1 and a line saying the progress was not saved. The full disk is a small tmpfs mounted
// in a private mount namespace of the child; where the system allows none, that case is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/app/run_rimwhirl.h"
#include "tests/support/storage_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNoFullDisk = 125;

// Makes the store, so that only the game's writes meet the trouble.
bool makeStore(const fs::path& data, std::string& why) {
    engine::Log log;
    if (engine::SqliteStore::open(data, log, why)) return true;
    return false;
}

// In the child: a tmpfs of its own over the data directory, holding the store and filled up.
bool fullDisk(const fs::path& data, std::string& why) {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", data.c_str(), "tmpfs", 0, "size=256k") != 0) {
        why = std::string("cannot mount a small tmpfs: ") + std::strerror(errno);
        return false;
    }
    if (!makeStore(data, why)) return false;
    const int fd = ::open((data / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    std::vector<char> chunk(65536, 'x');
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
        while (::write(fd, chunk.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
    return true;
}

bool triggerRefusesWrites(const fs::path& data, std::string& why) {
    if (!makeStore(data, why)) return false;
    storagetest::execSql(data / engine::SqliteStore::kFileName,
                         "CREATE TRIGGER refuse BEFORE INSERT ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END");
    return true;
}

struct Disk {
    const char* name;
    std::function<bool(const fs::path& data, std::string& why)> prepare;
};

void PrintTo(const Disk& d, std::ostream* os) { *os << d.name; }

// The last level started, from the trace.
int lastLevel(const std::string& trace) {
    const std::string mark = "\"event\":\"level_started\",\"level\":";
    const std::size_t at = trace.rfind(mark);
    return at == std::string::npos ? 0 : std::stoi(trace.substr(at + mark.size()));
}

runtest::Result play(const fs::path& dir, const Disk& disk) {
    const fs::path data = dir / "data";
    fs::create_directories(data);
    runtest::Options options;
    options.refusedStatus = kNoFullDisk;
    options.alarmSeconds = 120;
    if (disk.prepare) options.inChild = [&](std::string& why) { return disk.prepare(data, why); };
    return runtest::runRimwhirl(dir,
                                {"--headless", "--autoplay", "--seed", "1", "--max-seconds", "300", "--trace",
                                 "--no-ads", "--data-dir", data.string()},
                                options);
}

class UnwritableProgress : public ::testing::TestWithParam<Disk> {};

TEST_P(UnwritableProgress, PlaysOnToTheSameLevelAndEndsWithStatusOne) {
    const storagetest::TempDir working, broken;
    const runtest::Result reference = play(working.path, Disk{"WorkingDisk", nullptr});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const int level = lastLevel(reference.out);
    ASSERT_GT(level, 5);

    const runtest::Result run = play(broken.path, GetParam());
    if (run.status == kNoFullDisk) GTEST_SKIP() << run.err;
    EXPECT_EQ(lastLevel(run.out), level);
    EXPECT_EQ(run.status, 1);
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = run.err.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 2u) << run.err;
    EXPECT_NE(run.err.find("rimwhirl: warning: progress is not being saved ("), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("rimwhirl: progress not saved to "), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableProgress,
                         ::testing::Values(Disk{"FullDisk", fullDisk},
                                           Disk{"TriggerRefusesWrites", triggerRefusesWrites}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
