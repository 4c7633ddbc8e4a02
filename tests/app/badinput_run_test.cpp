// Bad input to the built executable, one table of cases: damaged or unusable progress files and
// directories, broken scripts, absurd positions and levels, stored values no version of the game
// writes, and a machine without a font, a sound card or a display. Every case must end with a
// clear message or a sane default and the exit status it names, never with a signal or a
// sanitizer report, and must leave the player's progress as it was: untouched byte for byte when
// the run stops before it starts, the other keys intact when the game ran, the damaged file kept
// aside when it could not be read.
//
// Each case runs in its own temporary directory whose data directory holds a store seeded with
// the player's keys and two keys of another tool. Cases that hide the fonts or make the data
// directory read-only do so in a private mount namespace of the child (root or not); where the
// system allows no such namespace they are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/app/run_rimwhirl.h"

namespace fs = std::filesystem;

namespace {

using runtest::readFile;
using runtest::Result;

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A child that cannot set up its isolation says so with this status and a line on stderr.
constexpr int kNoIsolation = 125;
constexpr const char* kNoIsolationLine = "isolation unavailable: ";
// No case needs more than a few seconds; a run that hangs is killed by its own alarm.
constexpr unsigned kAlarmSeconds = 120;

enum class Isolation { None, HideFonts, ReadOnlyData };

// Where the child's standard output goes: the file the test reads, a pipe whose reader has gone
// (as `| head` leaves it), or a device that is always full.
enum class Output { File, ClosedPipe, FullDevice };

// What must hold for the progress file afterwards.
enum class Progress {
    Untouched,  // the file is byte for byte what it was: the run stopped before it started
    Kept,       // the game ran: the other tool's keys and the highest level are intact
    SetAside,   // the file was unreadable: it is kept aside, unchanged, and a fresh store works
};

struct Sandbox {
    fs::path dir;
    fs::path data() const { return dir / "data"; }
    fs::path store() const { return data() / engine::SqliteStore::kFileName; }
};

struct BadInput {
    std::string name;
    // "{data}" and "{dir}" in the arguments stand for the case's data and temporary directory.
    std::vector<std::string> args;
    int status;
    // Found in stderr. A failing run (status not 0) says exactly one line, starting "rimwhirl: ".
    std::string message;
    Progress progress = Progress::Kept;
    // Runs after the store is seeded.
    std::function<void(const Sandbox&)> prepare = nullptr;
    std::vector<std::pair<std::string, std::optional<std::string>>> env = {};  // nullopt: unset
    Isolation isolation = Isolation::None;
    // The child's address space in MB (0: unlimited); AddressSanitizer needs terabytes of it, so
    // such cases are skipped in that build.
    unsigned memoryLimitMb = 0;
    Output output = Output::File;
    bool needsWindowBuild = false;
    std::function<void(const Sandbox&, const Result&)> check = nullptr;
};

std::ostream& operator<<(std::ostream& os, const BadInput& c) { return os << c.name; }

// ---- The seeded progress: the player's keys and two a foreign tool keeps in the same file. ----

constexpr int kSeededLevelPlayed = 3;
constexpr int kSeededLevelUnlocked = 7;
constexpr const char* kToolText = "TOOL_NOTE";
constexpr const char* kToolInt = "TOOL_COUNT";

void seedStore(const fs::path& data) {
    engine::Log log;
    std::string error;
    auto store = engine::SqliteStore::open(data, log, error);
    ASSERT_TRUE(store) << error;
    store->setInt("LEVEL_PLAYED", kSeededLevelPlayed);
    store->setInt("LEVEL", kSeededLevelUnlocked);
    store->setInt("SOUND_ON", 1);
    store->setInt("NUMOFLEVELPLAYED", 2);
    store->setString(kToolText, "kept by another tool");
    store->setInt(kToolInt, 12345);
}

// Writes one raw value, as another tool (or a damaged copy) would, bypassing the game's setters.
void storeRaw(const fs::path& file, const std::string& key, long long value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, value) VALUES(?1, ?2)", -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(stmt, 2, value);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

std::function<void(const Sandbox&)> stored(std::string key, long long value) {
    return [key, value](const Sandbox& s) { storeRaw(s.store(), key, value); };
}

std::function<void(const Sandbox&)> script(std::string text) {
    return [text](const Sandbox& s) { writeFile(s.dir / "script.txt", text); };
}

// ---- Reading the trace. ----

std::vector<long long> levelsStarted(const std::string& trace) {
    std::vector<long long> out;
    const std::string marker = "\"event\":\"level_started\",\"level\":";
    for (std::size_t at = trace.find(marker); at != std::string::npos; at = trace.find(marker, at + 1))
        out.push_back(std::atoll(trace.c_str() + at + marker.size()));
    return out;
}

std::function<void(const Sandbox&, const Result&)> firstLevel(long long level) {
    return [level](const Sandbox&, const Result& r) {
        const auto levels = levelsStarted(r.out);
        ASSERT_FALSE(levels.empty()) << r.out;
        EXPECT_EQ(levels.front(), level);
    };
}

std::function<void(const Sandbox&, const Result&)> storedAfter(std::string key, int value) {
    return [key, value](const Sandbox& s, const Result&) {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(s.data(), log, error);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->getInt(key, -12345), value) << key;
    };
}

// ---- The child's isolation: a private mount namespace, as root of a user namespace. ----

bool writeProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// In the child, before exec. The mapping keeps the caller's own uid and gid, so every file the
// test made stays as reachable as before.
bool isolate(Isolation isolation, const fs::path& data, std::string& why) {
    if (isolation == Isolation::None) return true;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return why = "unshare", false;
    if (!writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return why = "id maps", false;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return why = "private mounts", false;
    if (isolation == Isolation::HideFonts) {
        if (mount("none", "/usr/share/fonts", "tmpfs", 0, nullptr) != 0) return why = "tmpfs over the fonts", false;
    } else {
        if (mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return why = "read-only bind mount", false;
    }
    return true;
}

std::string replaced(std::string arg, const Sandbox& s) {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{data}", s.data().string()},
                                   std::pair<std::string, std::string>{"{dir}", s.dir.string()}}) {
        for (std::size_t at = arg.find(from); at != std::string::npos; at = arg.find(from))
            arg.replace(at, from.size(), to);
    }
    return arg;
}

Result run(const BadInput& c, const Sandbox& s) {
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(replaced(a, s));
    runtest::Options options;
    options.inChild = [&](std::string& why) {
        for (const auto& [name, value] : c.env) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        if (c.output == Output::ClosedPipe) {
            int ends[2];
            if (pipe(ends) != 0) return why = kNoIsolationLine + std::string("pipe"), false;
            close(ends[0]);
            dup2(ends[1], 1);
            close(ends[1]);
        } else if (c.output == Output::FullDevice) {
            const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
            if (full < 0) return why = kNoIsolationLine + std::string("/dev/full"), false;
            dup2(full, 1);
            close(full);
        }
        if (c.memoryLimitMb > 0) {
            const rlim_t bytes = rlim_t{c.memoryLimitMb} << 20;
            const rlimit limit{bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return why = kNoIsolationLine + std::string("RLIMIT_AS"), false;
        }
        if (isolate(c.isolation, s.data(), why)) return true;
        why = kNoIsolationLine + why;
        return false;
    };
    options.refusedStatus = kNoIsolation;
    options.alarmSeconds = kAlarmSeconds;
    return runtest::runRimwhirl(s.dir, args, options);
}

// ---- The table. ----

std::string seededBytes(std::uint32_t seed, std::size_t n) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

// A store big enough to span many pages, cut off in the middle of one.
void truncatedStore(const Sandbox& s) {
    {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(s.data(), log, error);
        ASSERT_TRUE(store) << error;
        for (int i = 0; i < 300; ++i) store->setString("FILLER_" + std::to_string(i), std::string(100, 'x'));
    }
    fs::resize_file(s.store(), fs::file_size(s.store()) / 2 + 123);
}

// Three folders of 200 letters: within what the system takes, beyond what SQLite does (512).
const std::string kDeepFolder = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(200, 'c');
fs::path deepFolder(const Sandbox& s) { return s.dir / kDeepFolder; }

std::string tenFingers() {
    std::ostringstream text;
    text << "# ten fingers down at once, an eleventh ignored, all lifted together\n";
    for (int i = 0; i <= 10; ++i) text << "2.5 press " << 100 * i << " " << 200 + 150 * i << "\n";
    for (int i = 0; i <= 10; ++i) text << "4 release\n";
    return text.str();
}

const std::vector<std::string> kHeadless = {"--headless", "--data-dir", "{data}", "--seed", "1"};

std::vector<std::string> headless(std::vector<std::string> more) {
    std::vector<std::string> args = kHeadless;
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

std::vector<std::string> withScript(std::vector<std::string> more = {"--max-seconds", "5"}) {
    std::vector<std::string> args = headless({"--script", "{dir}/script.txt"});
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Level 1 won by a held touch (see the run tests), so the win path and the rate-prompt counter run.
const std::string kWinLevelOne = "2.5 press\n29 release\n";
const std::vector<std::string> kUntilLevelTwo = {"--until-level", "2", "--max-seconds", "30", "--trace"};
// Level 20 lost by a touch held from 2.6 s (the dark square is hit by 4 s).
const std::vector<std::string> kFailLevelTwenty = {"--level", "20", "--no-ads", "--max-seconds", "6"};

std::function<void(const Sandbox&)> storedThenFail(std::string key) {
    return [key](const Sandbox& s) {
        storeRaw(s.store(), key, 2147483647);
        writeFile(s.dir / "script.txt", "2.6 press\n");
    };
}

std::vector<BadInput> cases() {
    const std::vector<std::string> shortRun = headless({"--max-seconds", "3", "--trace"});
    std::vector<BadInput> t = {
        // Progress files and directories.
        {.name = "GarbageStoreFile",
         .args = headless({"--frames", "10"}),
         .status = 0,
         .message = "is not a store of ours",
         .progress = Progress::SetAside,
         .prepare = [](const Sandbox& s) { writeFile(s.store(), seededBytes(7, 3000)); }},
        {.name = "TruncatedStoreFile",
         .args = headless({"--frames", "10"}),
         .status = 0,
         .message = "is not a store of ours",
         .progress = Progress::SetAside,
         .prepare = truncatedStore},
        {.name = "UnwritableDataDirectory",
         .args = headless({"--frames", "10"}),
         .status = 1,
         .message = "cannot write to the data directory",
         .progress = Progress::Untouched,
         .isolation = Isolation::ReadOnlyData},

        {.name = "DataDirectoryPathTooLong",
         .args = {"--headless", "--data-dir", "{dir}/" + kDeepFolder, "--frames", "10"},
         .status = 1,
         .message = "is too long for the progress file (",
         .progress = Progress::Untouched,
         .check =
             [](const Sandbox& s, const Result& r) {
                 EXPECT_NE(r.err.find(deepFolder(s).string()), std::string::npos) << "the message names the folder";
                 EXPECT_FALSE(fs::exists(deepFolder(s))) << "no folder is made for a store that cannot be there";
             }},

        // Scripts.
        {.name = "ScriptLineWithOneWord",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:2: expected <seconds> press|release [x y] or <seconds> hide|show, got 1 words",
         .progress = Progress::Untouched,
         .prepare = script("1 press\npress\n")},
        {.name = "ScriptTimeNotANumber",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:1: not a number of seconds: \"soon\"",
         .progress = Progress::Untouched,
         .prepare = script("soon press\n")},
        {.name = "ScriptNegativeTime",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:1: time out of range",
         .progress = Progress::Untouched,
         .prepare = script("-1 press\n")},
        {.name = "ScriptBinaryLine",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:3:",
         .progress = Progress::Untouched,
         .prepare = script("1 press\n2 release\n" + seededBytes(3, 200) + "\n")},
        {.name = "ScriptHugeLine",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:1: expected <seconds> press|release [x y] or <seconds> hide|show, got 100000 words",
         .progress = Progress::Untouched,
         .prepare =
             [](const Sandbox& s) {
                 std::string line;
                 for (int i = 0; i < 100000; ++i) line += "1 ";
                 writeFile(s.dir / "script.txt", line + "\n");
             }},
        {.name = "ScriptWithByteOrderMark",
         .args = withScript(kUntilLevelTwo),
         .status = 0,
         .message = "",
         .prepare =
             [](const Sandbox& s) {
                 storeRaw(s.store(), "LEVEL_PLAYED", 1);
                 writeFile(s.dir / "script.txt", "\xEF\xBB\xBF" + kWinLevelOne);
             },
         .check = firstLevel(1)},
        {.name = "ScriptFromAnEndlessDevice",
         .args = headless({"--script", "/dev/zero", "--max-seconds", "5"}),
         .status = 2,
         .message = "/dev/zero: the script is larger than 4 MB",
         .progress = Progress::Untouched},
        {.name = "ScriptJustOverTheSizeLimit",
         .args = withScript(),
         .status = 2,
         .message = "script.txt: the script is larger than 4 MB",
         .progress = Progress::Untouched,
         .prepare = script(std::string((4 << 20) - 9, '\n') + "1 press\n\n\n")},
        {.name = "ScriptPositionNaN",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:1: not a position in pixels: \"nan nan\"",
         .progress = Progress::Untouched,
         .prepare = script("2.5 press nan nan\n")},
        {.name = "ScriptPositionInfinite",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:2: not a position in pixels: \"inf -inf\"",
         .progress = Progress::Untouched,
         .prepare = script("2.5 press\n3 release inf -inf\n")},
        {.name = "ScriptPositionHuge",
         .args = withScript(),
         .status = 2,
         .message = "script.txt:1: position out of range",
         .progress = Progress::Untouched,
         .prepare = script("2.5 press 1e300 -1e300\n")},
        {.name = "ScriptPositionFarOffScreenIsPlayed",
         .args = withScript(),
         .status = 0,
         .message = "",
         .prepare = script("2.5 press 999999 -999999\n3 release -999999 999999\n3.5 press 0 0\n4 release\n")},
        {.name = "TenSimultaneousTouches",
         .args = withScript(),
         .status = 0,
         .message = "",
         .prepare = script(tenFingers())},

        // The trace's reader.
        {.name = "TraceIntoAClosedPipe",
         .args = headless({"--autoplay", "--max-seconds", "60", "--trace"}),
         .status = 0,
         .message = "",
         .output = Output::ClosedPipe},
        {.name = "TraceIntoAFullDevice",
         .args = headless({"--autoplay", "--max-seconds", "60", "--trace"}),
         .status = 1,
         .message = "rimwhirl: --trace: cannot write to the standard output: No space left on device",
         .output = Output::FullDevice},

        // Levels from the command line.
        {.name = "LevelNegative",
         .args = headless({"--level", "-5", "--frames", "10"}),
         .status = 2,
         .message = "--level: out of range: \"-5\"",
         .progress = Progress::Untouched},
        {.name = "LevelZero",
         .args = headless({"--level", "0", "--frames", "10"}),
         .status = 2,
         .message = "--level: out of range: \"0\"",
         .progress = Progress::Untouched},
        {.name = "LevelBeyondInt",
         .args = headless({"--level", "99999999999999999999", "--frames", "10"}),
         .status = 2,
         .message = "--level: out of range: \"99999999999999999999\"",
         .progress = Progress::Untouched},
        {.name = "LevelHugeStartsTheLastLevel",
         .args = headless({"--level", "2147483647", "--max-seconds", "3", "--trace"}),
         .status = 0,
         .message = "",
         .check = firstLevel(999)},

        // Pictures.
        {.name = "ScreenshotTooLarge",
         .args = headless({"--screen", "16384x16384", "--screenshot", "{dir}/shot.png", "--at", "0.5"}),
         .status = 2,
         .message = "--screenshot: a picture of 16384x16384 is too large",
         .progress = Progress::Untouched},
        // A picture within the size limit on a machine with too little memory for it: 320 MB of
        // address space, where a small picture needs some 60 MB and this one about 500. (Much
        // less, under about 200 MB, and SDL's own drawing dies of an allocation it does not check.)
        {.name = "ScreenshotBeyondTheMemory",
         .args = headless({"--screen", "4096x4096", "--screenshot", "{dir}/shot.png", "--at", "0.1"}),
         .status = 1,
         .message = "rimwhirl: out of memory",
         .memoryLimitMb = 320,
         .needsWindowBuild = true},

        // Stored values no version of the game writes.
        {.name = "StoredLevelZero",
         .args = shortRun,
         .status = 0,
         .message = "",
         .prepare = stored("LEVEL_PLAYED", 0),
         .check = firstLevel(1)},
        {.name = "StoredLevelNegative",
         .args = shortRun,
         .status = 0,
         .message = "",
         .prepare = stored("LEVEL_PLAYED", -5),
         .check = firstLevel(1)},
        {.name = "StoredLevelIntMax",
         .args = shortRun,
         .status = 0,
         .message = "",
         .prepare = stored("LEVEL_PLAYED", 2147483647),
         .check = firstLevel(999)},
        {.name = "StoredLevelBeyondInt",
         .args = shortRun,
         .status = 0,
         .message = "",
         .prepare = stored("LEVEL_PLAYED", 1LL << 40),
         .check = firstLevel(1)},
        {.name = "StoredSoundSeven",
         .args = shortRun,
         .status = 0,
         .message = "",
         .prepare = stored("SOUND_ON", 7),
         .check = storedAfter("SOUND_ON", 7)},
        // Counters at the int limit, as another tool may leave them, counted on by a failure on
        // level 20 (no adverts, so the end-of-attempt counter is never reset): they stay there.
        {.name = "StoredEndOfAttemptCounterAtIntMax",
         .args = withScript(kFailLevelTwenty),
         .status = 0,
         .message = "",
         .prepare = storedThenFail("GAMEOVER_COUNT"),
         .check = storedAfter("GAMEOVER_COUNT", 2147483647)},
        {.name = "StoredRateCounterAtIntMax",
         .args = withScript(kFailLevelTwenty),
         .status = 0,
         .message = "",
         .prepare = storedThenFail("NUMOFLEVELPLAYED"),
         .check = storedAfter("NUMOFLEVELPLAYED", 2147483647)},
        {.name = "StoredRateCounterNegative",
         .args = withScript(kUntilLevelTwo),
         .status = 0,
         .message = "",
         .prepare =
             [](const Sandbox& s) {
                 storeRaw(s.store(), "LEVEL_PLAYED", 1);
                 storeRaw(s.store(), "NUMOFLEVELPLAYED", -9);
                 writeFile(s.dir / "script.txt", kWinLevelOne);
             },
         .check = firstLevel(1)},

        // The machine.
        {.name = "NoFont",
         .args = headless({"--screenshot", "{dir}/shot.png", "--at", "0.5"}),
         .status = 0,
         .message = "no DejaVu Sans font",
         .isolation = Isolation::HideFonts,
         .needsWindowBuild = true,
         .check =
             [](const Sandbox& s, const Result&) {
                 EXPECT_EQ(readFile(s.dir / "shot.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
             }},
        {.name = "NoAudioDevice",
         .args = {"--data-dir", "{data}", "--seed", "1", "--frames", "20"},
         .status = 0,
         .message = "audio: no sound",
         .env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "no-such-driver"}},
         .needsWindowBuild = true},
#ifdef RIMWHIRL_HAS_WINDOW
        {.name = "NoDisplayWithoutHeadless",
         .args = {"--data-dir", "{data}", "--frames", "3"},
         .status = 1,
         .message = "cannot open a window",
         .progress = Progress::Untouched,
         .env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}},
#else
        {.name = "NoDisplayWithoutHeadless",
         .args = {"--data-dir", "{data}", "--frames", "3"},
         .status = 2,
         .message = "built without the window",
         .progress = Progress::Untouched,
         .env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}}},
#endif
    };
    return t;
}

class BadInputRun : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rimwhirl-badinput-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        sandbox_.dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(sandbox_.dir, ec);
    }
    Sandbox sandbox_;
};

TEST_P(BadInputRun, EndsCleanlyKeepingTheProgress) {
    const BadInput& c = GetParam();
#ifndef RIMWHIRL_HAS_WINDOW
    if (c.needsWindowBuild) GTEST_SKIP() << "built without the window backend";
#endif
#ifdef __SANITIZE_ADDRESS__
    if (c.memoryLimitMb > 0) GTEST_SKIP() << "AddressSanitizer cannot run within a memory limit";
#endif
    const Sandbox& s = sandbox_;
    seedStore(s.data());
    if (c.prepare) c.prepare(s);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string before = readFile(s.store());

    const Result r = run(c, s);
    if (r.status == kNoIsolation && r.err.rfind(kNoIsolationLine, 0) == 0) GTEST_SKIP() << r.err;

    ASSERT_EQ(r.signal, 0) << "killed by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in:\n" << r.err;
    if (c.status != 0) {
        EXPECT_EQ(r.err.rfind("rimwhirl: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }

    switch (c.progress) {
        case Progress::Untouched:
            EXPECT_TRUE(readFile(s.store()) == before) << "the progress file changed";
            break;
        case Progress::Kept: {
            engine::Log log;
            std::string error;
            auto store = engine::SqliteStore::open(s.data(), log, error);
            ASSERT_TRUE(store) << error;
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
            EXPECT_EQ(store->getString(kToolText), "kept by another tool");
            EXPECT_EQ(store->getInt(kToolInt), 12345);
            EXPECT_GE(store->getInt("LEVEL"), kSeededLevelUnlocked) << "the highest level unlocked went down";
            break;
        }
        case Progress::SetAside: {
            std::vector<fs::path> aside;
            for (const auto& e : fs::directory_iterator(s.data()))
                if (e.path().filename().string().rfind(std::string(engine::SqliteStore::kFileName) + ".corrupt-", 0) ==
                    0)
                    aside.push_back(e.path());
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(readFile(aside[0]) == before) << "the unreadable file was changed";
            EXPECT_NE(r.err.find(aside[0].string()), std::string::npos) << "the warning names where it went";
            engine::Log log;
            std::string error;
            auto store = engine::SqliteStore::open(s.data(), log, error);
            ASSERT_TRUE(store) << error;
            EXPECT_TRUE(log.lines().empty()) << log.lines().front();
            break;
        }
    }
    if (c.check) c.check(s, r);
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputRun, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
