// The built executable, headless, with a script that keeps failing: the interstitial after every
// 6th end of an attempt, the rate prompt at the 31st holding the level's restart until one of its
// buttons is tapped, and the stored count after each choice. The script taps one place of the
// screen over and over: while no popup is up the taps play (and fail, at level 200, for the 44
// attempts of seven minutes); once the popup has faded in, the next tap there is its button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "services/Links.h"
#include "tests/app/run_rimwhirl.h"

namespace fs = std::filesystem;

namespace {

// The popup's buttons on the default 1080 x 1920 headless screen (the game scene's layout).
constexpr int kButtonX = 540;
constexpr int kRateNowY = 940, kLaterY = 760, kNeverY = 580;

struct Event {
    double t = 0;
    std::string name;
    std::string choice;  // rate_choice
    std::string url;     // url_opened
};

std::vector<Event> parseTrace(const std::string& text) {
    std::vector<Event> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        Event e;
        e.t = std::stod(runtest::traceField(line, "t"));
        e.name = runtest::traceField(line, "event");
        e.choice = runtest::traceField(line, "choice");
        e.url = runtest::traceField(line, "url");
        out.push_back(e);
    }
    return out;
}


class ScreensRun : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/rimwhirl-screens-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// A tap of 0.6 s at (kButtonX, y) every second from 1 s on.
    fs::path tapScript(int y) {
        const fs::path p = dir_ / ("taps" + std::to_string(y) + ".txt");
        std::ofstream out(p);
        for (int i = 1; i <= 600; ++i)
            out << i << " press " << kButtonX << " " << y << "\n"
                << i + 0.6 << " release " << kButtonX << " " << y << "\n";
        return p;
    }

    /// Runs a headless, traced run at level 200 under seed 1 in its own data directory; the events.
    std::vector<Event> run(const std::string& data, int y, double seconds, bool noAds = false) {
        std::vector<std::string> args = {"--headless",    "--trace",
                                         "--seed",        "1",
                                         "--level",       "200",
                                         "--script",      tapScript(y).string(),
                                         "--data-dir",    (dir_ / data).string(),
                                         "--max-seconds", std::to_string(seconds)};
        if (noAds) args.push_back("--no-ads");
        const runtest::Result r = runtest::runRimwhirl(dir_, args);
        EXPECT_EQ(r.status, 0) << r.err;
        return parseTrace(r.out);
    }

    int storedCount(const std::string& data) {
        engine::Log log;
        std::string error;
        auto store = engine::SqliteStore::open(dir_ / data, log, error);
        EXPECT_TRUE(store) << error;
        return store ? store->getInt("NUMOFLEVELPLAYED", 0) : 0;
    }

    fs::path dir_;
};

int countBefore(const std::vector<Event>& events, std::size_t end, const std::string& name) {
    int n = 0;
    for (std::size_t i = 0; i < end; ++i) n += events[i].name == name;
    return n;
}

// Ends of attempts before an event that comes at an end (a win ends 1 s after level_won, a
// failure 2.7 s after game_over, and nothing of these lands in between).
int endsBefore(const std::vector<Event>& events, std::size_t end) {
    return countBefore(events, end, "game_over") + countBefore(events, end, "level_won");
}

std::optional<std::size_t> first(const std::vector<Event>& events, const std::string& name, std::size_t from = 0) {
    for (std::size_t i = from; i < events.size(); ++i)
        if (events[i].name == name) return i;
    return std::nullopt;
}

TEST_F(ScreensRun, InterstitialsEverySixthEndAndThePromptAtTheThirtyFirst) {
    const std::vector<Event> events = run("never", kNeverY, 420);
    EXPECT_EQ(countBefore(events, events.size(), "level_won"), 0) << "the script must keep failing";

    std::vector<int> adsAfter;
    for (std::size_t i = 0; i < events.size(); ++i)
        if (events[i].name == "interstitial_shown") adsAfter.push_back(endsBefore(events, i));
    ASSERT_GE(adsAfter.size(), 6u);
    for (std::size_t k = 0; k < adsAfter.size(); ++k) EXPECT_EQ(adsAfter[k], 6 * static_cast<int>(k + 1)) << k;

    const auto opened = first(events, "rate_prompt_opened");
    ASSERT_TRUE(opened);
    EXPECT_EQ(endsBefore(events, *opened), 31);
    const auto choice = first(events, "rate_choice", *opened);
    ASSERT_TRUE(choice);
    EXPECT_EQ(events[*choice].choice, "never");
    EXPECT_GE(events[*choice].t - events[*opened].t, 1.0) << "the buttons act once the popup has faded in";
    // Game time stood still: no restart until the choice, and then not before the 1 s fade out
    // and the camera's 0.3 s return.
    const auto restart = first(events, "level_started", *opened);
    ASSERT_TRUE(restart);
    EXPECT_GT(*restart, *choice);
    EXPECT_NEAR(events[*restart].t - events[*choice].t, 1.3, 2.0 / 60);
    EXPECT_FALSE(first(events, "rate_prompt_opened", *opened + 1)) << "never means never";
    EXPECT_EQ(storedCount("never"), -1);
}

TEST_F(ScreensRun, RateNowOpensTheLinkAndLaterCountsAgainFromZero) {
    const std::vector<Event> yes = run("yes", kRateNowY, 330);
    const auto choice = first(yes, "rate_choice");
    ASSERT_TRUE(choice);
    EXPECT_EQ(yes[*choice].choice, "yes");
    ASSERT_LT(*choice + 1, yes.size());
    EXPECT_EQ(yes[*choice + 1].name, "url_opened");
    EXPECT_EQ(yes[*choice + 1].url, Links::RateLink);
    EXPECT_EQ(storedCount("yes"), -1);

    // Stopped half a second after the choice (runs repeat exactly under the seed): the count
    // starts over at 0; at the end of the longer run it has counted every end since.
    const std::vector<Event> later = run("later", kLaterY, 420);
    const auto laterChoice = first(later, "rate_choice");
    ASSERT_TRUE(laterChoice);
    EXPECT_EQ(later[*laterChoice].choice, "later");
    const std::vector<Event> stopped = run("stopped", kLaterY, later[*laterChoice].t + 0.5);
    ASSERT_TRUE(first(stopped, "rate_choice"));
    EXPECT_EQ(storedCount("stopped"), 0);
    EXPECT_GT(storedCount("later"), 0);
}

TEST_F(ScreensRun, NoAdsShowsNoAdvertAndOffersNoUnlock) {
    const std::vector<Event> events = run("noads", kNeverY, 120, true);
    EXPECT_GE(countBefore(events, events.size(), "game_over"), 12);
    EXPECT_FALSE(first(events, "interstitial_shown"));
    EXPECT_FALSE(first(events, "unlock_offered"));
}

}  // namespace
