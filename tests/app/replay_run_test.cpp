// --record and --replay on the built executable: a scripted run is recorded and played again
// from a copy of the store it started from, giving the same trace byte for byte and the same
// progress; a broken recording is refused with one line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/run_rimwhirl.h"
#include "tests/support/storage_files.h"

namespace fs = std::filesystem;

namespace {

// Every stored key and value, in key order.
std::string progress(const fs::path& dataDir) {
    return storagetest::queryText(dataDir / "progress.sqlite3",
                                  "SELECT group_concat(key || '=' || value, ';') FROM (SELECT * FROM kv ORDER BY key)");
}

// Presses that play and fail a few attempts, with the window hidden and shown in between.
constexpr const char* kScript =
    "2.6 press 540 960\n2.9 release 540 960\n3.5 press\n4.4 release\n5 hide\n6 show\n"
    "6.5 press 540 960\n7 release 540 960\n7.5 press\n11 release\n12 press\n16 release\n";

TEST(Replay, AScriptedRunPlaysAgainWithTheSameTraceAndProgress) {
    storagetest::TempDir dir;
    const fs::path original = dir.path / "original", copy = dir.path / "copy";
    storagetest::writeFile(dir.path / "touches.txt", kScript);
    // A store with some progress to start from.
    ASSERT_EQ(runtest::runRimwhirl(dir.path, {"--headless", "--data-dir", original.string(), "--seed", "3",
                                              "--autoplay", "--until-level", "3", "--max-seconds", "300"})
                  .status,
              0);
    fs::copy(original, copy, fs::copy_options::recursive);

    const fs::path recording = dir.path / "run.replay";
    const runtest::Result recorded =
        runtest::runRimwhirl(dir.path, {"--headless", "--data-dir", original.string(), "--seed", "11", "--level", "2",
                                        "--screen", "720x1280", "--script", (dir.path / "touches.txt").string(),
                                        "--max-seconds", "20", "--trace", "--record", recording.string()});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const runtest::Result replayed =
        runtest::runRimwhirl(dir.path, {"--data-dir", copy.string(), "--replay", recording.string(), "--trace"});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_NE(recorded.out.find("\"event\":\"game_over\""), std::string::npos);
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(progress(copy), progress(original));
    const std::string file = storagetest::readFile(recording);
    EXPECT_EQ(file.rfind("rimwhirl-replay 1\nseed 11\nlevel 2\nscreen 720 1280\nads 1\n", 0), 0u) << file.substr(0, 80);
    EXPECT_NE(file.find(" f 0"), std::string::npos);  // the hide
}

TEST(Replay, ABrokenRecordingIsRefusedWithOneLine) {
    storagetest::TempDir dir;
    struct Case {
        std::string text;
        int status;
        std::string error;
    };
    const Case cases[] = {
        {"", 2, "not a recording of rimwhirl"},
        {"rimwhirl-replay 1\nseed x\n", 2, ":2: expected seed N"},
        {"rimwhirl-replay 1\nseed 1\nlevel 1\nscreen 10 10\nads 1\n0.1 tb 9\n", 2, ":6: input write \"tb\" is missing"},
        {"rimwhirl-replay 1\nseed 1\nlevel 1\nscreen 10 10\nads 1\n0.1 zz\n", 2, ":6: unknown input write \"zz\""},
    };
    for (const Case& c : cases) {
        storagetest::writeFile(dir.path / "bad.replay", c.text);
        const runtest::Result r = runtest::runRimwhirl(
            dir.path, {"--data-dir", (dir.path / "data").string(), "--replay", (dir.path / "bad.replay").string()});
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
    const runtest::Result missing = runtest::runRimwhirl(dir.path, {"--replay", (dir.path / "none").string()});
    EXPECT_EQ(missing.status, 1);
    const runtest::Result seeded =
        runtest::runRimwhirl(dir.path, {"--replay", (dir.path / "bad.replay").string(), "--seed", "1"});
    EXPECT_EQ(seeded.status, 2);
}

}  // namespace
