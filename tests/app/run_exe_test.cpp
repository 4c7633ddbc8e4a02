// The built executable, end to end: exit statuses and messages, --dump-level's JSON against the
// level rules, and a scripted headless run read back through --trace and the progress file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "tests/app/json_reader.h"
#include "tests/app/run_rimwhirl.h"

namespace fs = std::filesystem;

namespace {

using jsontest::Json;
using jsontest::parseJson;

// Reads a trace, one JSON object per line. A line that does not parse is reported and left out, so
// the tests that index the result see only parsed values. Empty text gives an empty list, which
// callers rule out before using front() or back().
std::vector<Json> parseLines(const std::string& text) {
    std::vector<Json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto v = parseJson(line);
        EXPECT_TRUE(v && v->type == Json::Type::Object) << "not a JSON object: " << line;
        if (v) out.push_back(*v);
    }
    return out;
}

// ---- Running the executable. ----

using runtest::readFile;
using runtest::Result;

class RunExe : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a string literal. If it fails, the fatal assertion keeps the test body from
        // running with an empty dir_.
        char pattern[] = "/tmp/rimwhirl-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // With an error code, a directory that cannot be removed does not throw out of the
        // teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    Result run(const std::vector<std::string>& args) { return runtest::runRimwhirl(dir_, args); }

    fs::path path(const std::string& name) const { return dir_ / name; }
    fs::path write(const std::string& name, const std::string& text) const {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the caller starts the executable. Binary mode keeps the bytes as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return dir_ / name;
    }

    fs::path dir_;
};

TEST_F(RunExe, HelpAndVersion) {
    const Result help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: rimwhirl", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--dump-level"), std::string::npos);
    EXPECT_EQ(help.err, "");

    const Result version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("rimwhirl ") + RIMWHIRL_VERSION + "\n");
}

TEST_F(RunExe, ErrorsAreOneLineWithTheirExitStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    write("bad.txt", "0 press\n\n1.5 pres\n");
    // An empty regular file, used at the end of this test as the parent of a data directory.
    write("file", "");
    const std::string data = path("data").string();
    const std::vector<Case> cases = {
        {{"--bogus"}, 2, "rimwhirl: --bogus: unknown option (see --help)\n"},
        {{"--headless", "--level", "x"}, 2, "rimwhirl: --level: not a whole number: \"x\"\n"},
        {{"--headless", "--screenshot", "a.png"}, 2, "rimwhirl: --screenshot: needs --at T\n"},
        {{"--headless", "--data-dir", data, "--script", path("bad.txt").string()},
         2,
         "rimwhirl: " + path("bad.txt").string() + ":3: expected press, release, hide or show, got \"pres\"\n"},
        {{"--headless", "--data-dir", data, "--script", path("none.txt").string()},
         1,
         "rimwhirl: " + path("none.txt").string() + ": cannot read the script file\n"},
    };
    for (const auto& c : cases) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    // The two script rows pass a valid --data-dir and fail only on the script, so this also shows
    // that the script is read before the directory is made.
    EXPECT_FALSE(fs::exists(path("data"))) << "nothing is written before the arguments are checked";

    // What is on screen cannot be written, or the run ends before it is due.
    const std::string played = path("played").string();
    // These fail after the run has begun, so they use a data directory of their own. In the second
    // row 3 frames of 1/60 s end at 0.050 s, well before the 1 s asked for.
    const std::vector<Case> late = {
        {{"--headless", "--data-dir", played, "--describe", path("no/such/dir.json").string(), "--at", "0.1"},
         1,
         "rimwhirl: --describe: cannot write " + path("no/such/dir.json").string() + "\n"},
        {{"--headless", "--data-dir", played, "--frames", "3", "--describe", path("late.json").string(), "--at", "1"},
         2,
         "rimwhirl: --describe: the run ended at 0.050 s, before --at 1\n"},
    };
    for (const auto& c : late) {
        const Result r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args[4] << " " << r.err;
        EXPECT_EQ(r.err, c.err) << c.args[4];
    }

    // A data directory that cannot be made (a file stands in its way): one line, status 1.
    const Result r = run({"--headless", "--frames", "1", "--data-dir", (path("file") / "sub").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("rimwhirl: ", 0), 0u) << r.err;
    // The count of one newline, with the prefix above, pins the form of the message while leaving
    // the wording of the system's reason open.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(RunExe, DumpLevelFollowsTheLevelRulesAndLeavesProgressAlone) {
    // A player's progress file that the dump must not touch, even for a level above 999.
    {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(path("data"), log, error);
        ASSERT_TRUE(store) << error;
        store->setInt("LEVEL_PLAYED", 5);
        store->setInt("LEVEL", 5);
    }
    // Taken after the block above has closed the store, so the bytes are settled. They are
    // compared again once the dumps are done, and the stored level 5 differs from every level
    // dumped into this directory except the staircase one.
    const std::string before = readFile(path("data") / engine::SqliteStore::kFileName);
    const std::string data = path("data").string();

    const Result r = run({"--dump-level", "12", "--data-dir", data, "--seed", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = parseJson(r.out);
    ASSERT_TRUE(json) << "not valid JSON:\n" << r.out;
    const Json& d = *json;
    EXPECT_EQ(d["level"].number, 12);
    EXPECT_EQ(d["rotateDelay"].number, 18);
    EXPECT_EQ(d["rotateLoopType"].number, 2);
    EXPECT_EQ(d["rotateEaseType"].number, 12);
    EXPECT_EQ(d["ease"].text, "OutQuart");
    EXPECT_EQ(d["numberDotsOnCircle"].number, 22);
    EXPECT_EQ(d["sizeRayonRation"].number, 0.25);
    EXPECT_EQ(d["positionTouchBorder"].number, 10);
    EXPECT_EQ(d["rotateAxisZ"].number, -1);
    const auto& squares = d["squares"].items;
    ASSERT_EQ(squares.size(), 22u);
    int dark = 0;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        const Json& s = squares[i];
        // For 22 squares the step is 16.364 degrees. Square 1 is expected at x = -10 * sin =
        // -2.817 and y = -10 * cos = -9.595, so the angle grows from the bottom towards negative
        // x. The radius 10 is the positionTouchBorder checked above.
        const double theta = i * 360.0 / 22;  // all on the rim, evenly stepped from the bottom
        const double rad = theta * 3.14159265358979323846 / 180;
        EXPECT_NEAR(s["theta"].number, theta, 1e-3) << i;
        EXPECT_NEAR(s["factor"].number, 1, 1e-5) << i;
        EXPECT_NEAR(s["x"].number, -10 * std::sin(rad), 1e-3) << i;
        EXPECT_NEAR(s["y"].number, -10 * std::cos(rad), 1e-3) << i;
        ASSERT_EQ(s["dark"].type, Json::Type::Bool) << i;
        // Each true adds 1. The sum is compared with darkCount below, so the reported number and
        // the flags on the squares have to agree.
        dark += s["dark"].boolean;
    }
    EXPECT_EQ(d["darkCount"].number, 4);  // 22 / 6 + 1
    EXPECT_EQ(dark, 4);

    // The options come in another order than in the first dump, and the output must still be
    // identical to the byte.
    const Result again = run({"--dump-level", "12", "--seed", "7", "--data-dir", data});
    EXPECT_EQ(again.out, r.out) << "the same seed gives the same dark squares";
    // No seed is given here: only the number of dark squares is checked, not which ones they are.
    const auto fewer = parseJson(run({"--dump-level", "12", "--failures", "3", "--data-dir", data}).out);
    ASSERT_TRUE(fewer);
    EXPECT_EQ((*fewer)["darkCount"].number, 3);  // 22 / (6 + 3) + 1

    // Placement angles are not reduced modulo 360: level 5's staircase circles the ring twice.
    struct Layout {
        int level;
        std::vector<double> theta, factor;
    };
    const Layout layouts[] = {
        {2, {0, 180}, {1, 0.99}},
        {5, {0, 164, 328, 492, 576}, {1, 0.85, 0.7, 0.55, 1}},
    };
    for (const auto& l : layouts) {
        const auto j = parseJson(run({"--dump-level", std::to_string(l.level), "--data-dir", data}).out);
        ASSERT_TRUE(j) << l.level;
        const auto& s = (*j)["squares"].items;
        ASSERT_EQ(s.size(), l.theta.size()) << l.level;
        // The sizes were asserted equal above, so the index is valid in both expected lists.
        // Angles are compared unreduced: 576 would fail if it came back as 216.
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i]["theta"].number, l.theta[i], 1e-3) << l.level << " #" << i;
            EXPECT_NEAR(s[i]["factor"].number, l.factor[i], 1e-5) << l.level << " #" << i;
        }
    }

    const Result high = run({"--dump-level", "1000", "--data-dir", data});
    ASSERT_EQ(high.status, 0) << high.err;
    const auto h = parseJson(high.out);
    ASSERT_TRUE(h) << high.out;
    EXPECT_EQ((*h)["rotateDelay"].number, 20);
    EXPECT_EQ((*h)["ease"].text, "OutQuart");
    EXPECT_EQ((*h)["numberDotsOnCircle"].number, 30);
    EXPECT_EQ((*h)["squares"].items.size(), 30u);

    // Covers every dump made into this directory, level 1000 included. The dump below goes
    // further: with no directory to begin with, none may be created.
    EXPECT_EQ(readFile(path("data") / engine::SqliteStore::kFileName), before);
    const Result fresh = run({"--dump-level", "3", "--data-dir", path("fresh").string()});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_FALSE(fs::exists(path("fresh")));
}

// Time of the first event with this name, in trace order; a negative level matches any level. When
// there is none the test is marked failed and -1 is returned, so a caller may compare the result
// without checking it.
double at(const std::vector<Json>& events, const std::string& name, int level = -1) {
    for (const auto& e : events)
        if (e["event"].text == name && (level < 0 || e["level"].number == level)) return e["t"].number;
    ADD_FAILURE() << "no " << name << " event";
    return -1;
}

TEST_F(RunExe, ScriptedRunTracesALevelWonWithAHeldTouch) {
    // Level 1 has one light square on the ring: a touch held through the runner's lap slashes it.
    const fs::path script = write("hold.txt", "# hold from just after play starts\n2.5 press\n29 release\n");
    const Result r = run({"--headless", "--data-dir", path("data").string(), "--seed", "1", "--script",
                          script.string(), "--trace", "--until-level", "2", "--max-seconds", "30"});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto events = parseLines(r.out);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["event"].text, "scene_loaded");
    EXPECT_EQ(events.front()["scene"].text, "Game");
    EXPECT_EQ(events.front()["t"].number, 0);

    // The level starts at about 0.1 s and play 2.3 s later, at about 2.4 s, so the script's press
    // at 2.5 s falls just after play begins. The tolerances allow for times that land on whole
    // frames of 1/60 s.
    const double started = at(events, "level_started", 1);
    EXPECT_NEAR(started, 0.1, 2.0 / 60) << "the game screen starts the level 0.1 s in";
    EXPECT_NEAR(at(events, "play_started") - started, 2.3, 1.0 / 60 + 1e-6);
    const double slashed = at(events, "square_slashed");
    EXPECT_GT(slashed, 2.5);
    // Equality is allowed because winning and the next start may carry the same frame time.
    EXPECT_LE(at(events, "level_won", 1), at(events, "level_started", 2));
    for (const auto& e : events) {
        if (e["event"].text == "square_slashed") {
            EXPECT_EQ(e["light_left"].number, 0);
        }
    }
    // --until-level stops at the end of the frame in which level 2 starts.
    const Json* lastStart = nullptr;
    // Keeps the last match, where at() returns the first. The pointer stays valid because events
    // is not changed after this.
    for (const auto& e : events)
        if (e["event"].text == "level_started") lastStart = &e;
    ASSERT_NE(lastStart, nullptr);
    EXPECT_EQ((*lastStart)["level"].number, 2);
    // Events of one frame share their time, so others may follow the start of level 2, but none
    // from a later frame.
    EXPECT_EQ(events.back()["t"].number, (*lastStart)["t"].number);
    for (std::size_t i = 1; i < events.size(); ++i) EXPECT_GE(events[i]["t"].number, events[i - 1]["t"].number);

    engine::Log log;
    std::string error;
    // The executable has exited by now, so this reads what it left on disk: level 2 is already
    // stored though the run stopped in the frame where it started.
    auto store = engine::SqliteStore::open(path("data"), log, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->getInt("LEVEL_PLAYED"), 2);
    EXPECT_EQ(store->getInt("LEVEL"), 2);
}

TEST_F(RunExe, LimitsAndUntilLevel) {
    const std::string data = path("data").string();
    // --level is where the game screen starts; reaching --until-level at once is status 0.
    Result r = run({"--headless", "--data-dir", data, "--level", "5", "--until-level", "5", "--max-seconds", "1",
                    "--trace"});
    EXPECT_EQ(r.status, 0) << r.err;
    auto events = parseLines(r.out);
    ASSERT_FALSE(events.empty());
    // Level 5 is both the start and the goal, so its start must be the last thing traced.
    EXPECT_EQ(events.back()["event"].text, "level_started");
    EXPECT_EQ(events.back()["level"].number, 5);

    // Not reached before the time runs out: status 3. The last level played is now 5.
    r = run({"--headless", "--data-dir", data, "--until-level", "6", "--max-seconds", "1", "--trace"});
    EXPECT_EQ(r.status, 3) << r.err;
    // Here events still holds the first run's trace. This run was given no --level, so finding
    // level 5 at the same time shows that it resumed from the stored progress.
    EXPECT_EQ(at(parseLines(r.out), "level_started", 5), at(events, "level_started", 5));

    // --frames alone: the level starts in frame 6 (0.1 s), so 3 frames show only the scene load.
    r = run({"--headless", "--data-dir", data, "--frames", "3", "--trace"});
    // Running out of frames is a normal end when no --until-level was asked for, hence status 0
    // and not 3.
    EXPECT_EQ(r.status, 0) << r.err;
    events = parseLines(r.out);
    ASSERT_EQ(events.size(), 1u) << r.out;
    EXPECT_EQ(events[0]["event"].text, "scene_loaded");
}

}  // namespace
