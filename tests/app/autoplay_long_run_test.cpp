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
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
        const std::string event = runtest::traceField(line, "event");
        const double t = std::stod(runtest::traceField(line, "t"));
        EXPECT_NE(event, "url_opened") << line;
        if (event == "rate_prompt_opened") ++prompts;
        if (event == "interstitial_shown") ++interstitials;
        if (event == "rate_choice") {
            ++choices;
            EXPECT_EQ(runtest::traceField(line, "choice"), "later") << line;
        }
        if (event == "level_started" && std::stoi(runtest::traceField(line, "level")) > highest) {
            highest = std::stoi(runtest::traceField(line, "level"));
            longestWait = std::max(longestWait, t - risenAt);
            risenAt = t;
        }
    }
    EXPECT_GT(prompts, 10);
    EXPECT_GE(choices, prompts - 1);  // the last may still be up when the run ends
    EXPECT_GT(interstitials, 100);
    EXPECT_GT(highest, 300);
    EXPECT_LT(std::max(longestWait, kRunSeconds - risenAt), kLongestWait) << "highest level " << highest;
}

INSTANTIATE_TEST_SUITE_P(Seeds, AutoplayLongRun, ::testing::Values(3, 4));

}  // namespace
