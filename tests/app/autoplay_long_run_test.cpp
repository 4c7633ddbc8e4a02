// The built-in player over a long headless run with the advert stand-ins on: the rate prompt, the
// interstitials and the unlock offer come and go, sometimes several at the same end of an attempt
// (under seeds 3 and 4 the prompt and an interstitial first come together near 4,780 s), and play
// goes on through all of it. The player answers every prompt with "later", so no link opens, and
// the highest level started keeps rising to the end of the run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/app/run_rimwhirl.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRunSeconds = 20000;
// The longest wait for a new highest level seen in such runs is about 2,300 s (around level 300,
// where one level can take many attempts).
constexpr double kLongestWait = 3000;

class AutoplayLongRun : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rimwhirl-long-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_P(AutoplayLongRun, PlaysOnThroughEveryScreenAndKeepsRising) {
    const runtest::Result r = runtest::runRimwhirl(
        dir_, {"--headless", "--autoplay", "--trace", "--seed", std::to_string(GetParam()), "--data-dir",
               (dir_ / "data").string(), "--max-seconds", std::to_string(kRunSeconds)});
    ASSERT_EQ(r.status, 0) << r.err;

    int highest = 0, prompts = 0, choices = 0, interstitials = 0;
    double risenAt = 0, longestWait = 0;
    // Past level 999 the menu offers to play on: the game is complete, and the player plays on.
    double completedAt = -1, lastStart = 0;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const std::string event = runtest::traceField(line, "event");
        const double t = std::stod(runtest::traceField(line, "t"));
        EXPECT_NE(event, "url_opened") << line;
        // Counted while there are levels to rise through (a win of 999 opens the prompt and leaves
        // for the menu at once).
        if (event == "rate_prompt_opened" && completedAt < 0) ++prompts;
        if (event == "interstitial_shown") ++interstitials;
        if (event == "rate_choice") {
            if (completedAt < 0) ++choices;
            EXPECT_EQ(runtest::traceField(line, "choice"), "later") << line;
        }
        if (event == "scene_loaded" && runtest::traceField(line, "scene") == "Menu" && completedAt < 0)
            completedAt = t;
        if (event == "level_started") lastStart = t;
        if (event == "level_started" && completedAt < 0 && std::stoi(runtest::traceField(line, "level")) > highest) {
            highest = std::stoi(runtest::traceField(line, "level"));
            longestWait = std::max(longestWait, t - risenAt);
            risenAt = t;
        }
    }
    EXPECT_GT(prompts, 10);
    EXPECT_GE(choices, prompts - 1);  // the last may still be up when the run ends
    EXPECT_GT(interstitials, 100);
    EXPECT_GT(highest, 300);
    const double end = completedAt >= 0 ? completedAt : kRunSeconds;
    EXPECT_LT(std::max(longestWait, end - risenAt), kLongestWait) << "highest level " << highest;
    EXPECT_GT(lastStart, kRunSeconds - kLongestWait) << "the player stopped playing";
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayLongRun, ::testing::Values(3, 4));

}  // namespace
