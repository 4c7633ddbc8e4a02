// Lazy sign-in and score reports, the start-up routine that stores the board's identifier, and
// the level manager's repair of a stored level out of range.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Social.h"
#include "engine/storage/MemoryStore.h"
#include "game/LevelManager.h"
#include "game/Util.h"
#include "services/RunContext.h"
#include "social/LEADERBOARDIDS.h"
#include "social/LeaderboardInit.h"
#include "social/LeaderboardManager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Answers nothing until pump(); remembers every request.
struct FakeSocial : engine::Social {
    // Turns true when a pumped sign-in answer runs, or when a test sets it directly to skip that
    // round.
    bool signedIn = false;
    int authRequests = 0;
    int shown = 0;
    std::vector<std::pair<std::int64_t, std::string>> reports;
    std::vector<std::function<void()>> answers;

    // The request is counted at once but the sign-in happens only in pump(), so code that asks and
    // then looks at isAuthenticated() in the same call still finds itself signed out.
    void authenticate(std::function<void(bool)> done) override {
        ++authRequests;
        answers.push_back([this, done] {
            signedIn = true;
            done(true);
        });
    }
    bool isAuthenticated() const override { return signedIn; }
    // Every report is answered with failure. That drives the manager's failure branch, whose log
    // line the first test looks for.
    void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override {
        reports.emplace_back(score, board);
        answers.push_back([done] { done(false); });
    }
    void showLeaderboard() override { ++shown; }
    void pump() override {
        // The list is taken out before any answer runs, so an answer may queue a new request
        // without disturbing the loop; that one waits for the next pump. The clear() is needed
        // because a moved-from vector has no guaranteed content.
        auto now = std::move(answers);
        answers.clear();
        for (auto& f : now) f();
    }
};

class LeaderboardTest : public ::testing::Test {
protected:
    // Points the run's services at the fixture's own objects, so the static calls under test reach
    // the fake. The log is the world's, which is why the tests read messages through world.log().
    void SetUp() override {
        run->store = &store;
        run->social = &social;
        run->log = &world.log();
    }

    RunScope run;
    engine::MemoryStore store;
    engine::World world;
    FakeSocial social;
};

}  // namespace

TEST_F(LeaderboardTest, ScoreBeforeSignInIsLostAndAsksToSignIn) {
    LeaderboardManager::ReportScore(5);
    EXPECT_EQ(social.authRequests, 1);
    EXPECT_TRUE(social.reports.empty());
    social.pump();
    EXPECT_TRUE(world.log().contains("AuthAndroid success = True"));
    EXPECT_TRUE(social.reports.empty());  // not queued for later either

    // Stored only now, after the sign-in, and yet the next report carries it: the board is looked
    // up when a score is reported.
    store.setString("__LEADERBOARDID", "org.rimwhirl.levels");
    LeaderboardManager::ReportScore(6);
    ASSERT_EQ(social.reports.size(), 1u);
    EXPECT_EQ(social.reports[0], (std::pair<std::int64_t, std::string>{6, "org.rimwhirl.levels"}));
    // Delivers the fake's refusal of score 6.
    social.pump();
    EXPECT_TRUE(world.log().contains("Update Score Fail"));
}

TEST_F(LeaderboardTest, EveryReportCounts) {
    for (int level : {1, 2, 3}) LeaderboardManager::ReportScore(level);
    EXPECT_EQ(social.authRequests, 3);  // signed out: three requests, not merged
    social.pump();
    for (int level : {1, 2, 3}) LeaderboardManager::ReportScore(level);
    EXPECT_EQ(social.reports.size(), 3u);
    EXPECT_EQ(social.authRequests, 3);
}

// Guards the widening from int to 64 bits: passing through an unsigned 32-bit value would turn -5
// into 4294967291.
TEST_F(LeaderboardTest, NegativeScoreKeepsItsSign) {
    social.signedIn = true;
    LeaderboardManager::ReportScore(-5);
    ASSERT_EQ(social.reports.size(), 1u);
    EXPECT_EQ(social.reports[0].first, std::int64_t{-5});
    EXPECT_EQ(social.reports[0].second, "");  // nothing stored yet: the empty board
}

TEST_F(LeaderboardTest, ShowLeaderboardUIWithoutSignIn) {
    LeaderboardManager::ShowLeaderboardUI();
    EXPECT_EQ(social.shown, 1);
    EXPECT_EQ(social.authRequests, 0);
}

TEST_F(LeaderboardTest, StartUpStoresTheIdentifierThenRemovesItself) {
    // Starts from false, so that the true read at the end can only come from the routine.
    LeaderboardManager::LEADERBOARD_INIT_IS_INITIALIZED = false;
    world.beginBuild();
    auto& object = world.createObject("leaderboard");
    auto& init = object.addComponent<LeaderboardInit>();
    LEADERBOARDIDS ids;
    ids.LEADERBOARDID_ANDROID = "org.rimwhirl.test";
    // Differs from the Android identifier, so that using the wrong field would show in the stored
    // value.
    ids.LEADERBOARDID_IOS = "org.rimwhirl.never";
    init.SetLEADERBORDIDS(ids);
    world.endBuild();
    // A handle that turns empty once the object is destroyed. The plain reference could not be
    // asked after the routine has removed its object.
    engine::Ref<engine::GameObject> handle = object;

    world.frame(kFrame);  // first-frame hook starts the routine
    EXPECT_FALSE(store.hasKey("__LEADERBOARDID"));
    // The routine spreads over frames: nothing is stored after the first, the identifier is there
    // after the second, and by the end of the third the flag is set and the object gone.
    world.frame(kFrame);
    EXPECT_EQ(LeaderboardManager::LEADERBOARDID(), "org.rimwhirl.test");
    EXPECT_TRUE(world.log().contains("setting leaderboard id = org.rimwhirl.test"));
    EXPECT_GE(store.saveCount(), 2);
    EXPECT_TRUE(handle);
    world.frame(kFrame);
    EXPECT_TRUE(LeaderboardManager::LEADERBOARD_INIT_IS_INITIALIZED);
    EXPECT_FALSE(handle);
    EXPECT_EQ(social.authRequests, 0);  // no sign-in at start-up
}

TEST(LEADERBOARDIDS, DefaultsToOurOwnIdentifierOnBothPlatforms) {
    LEADERBOARDIDS ids;
    EXPECT_EQ(ids.LEADERBOARDID(), "org.rimwhirl.levels");
    EXPECT_EQ(ids.LEADERBOARDID_IOS, ids.LEADERBOARDID_ANDROID);
    ids.LEADERBOARDID_IOS = "x.y.z";
    EXPECT_EQ(ids.LEADERBOARDID(), "org.rimwhirl.levels");
}

TEST_F(LeaderboardTest, LevelManagerGuardsTheStoredLevel) {
    struct Case {
        const char* name;
        int stored;
        // When set, the stored and after columns are ignored, and the check is that the guard does
        // not create the key.
        bool absent;
        int after;
        bool reported;
    };
    const Case cases[] = {
        {"1500 pinned to 999", 1500, false, 999, true},
        {"1000 pinned to 999", 1000, false, 999, true},
        {"999 untouched", 999, false, 999, false},
        {"1 untouched", 1, false, 1, false},
        {"0 pinned to 1", 0, false, 1, false},
        {"-5 pinned to 1", -5, false, 1, false},
        {"absent stays absent", 0, true, 0, false},
    };
    social.signedIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is shared by all cases, so the previous case's level has to go first or
        // "absent" would not be absent.
        store.deleteKey("LEVEL_PLAYED");
        if (!c.absent) store.setInt("LEVEL_PLAYED", c.stored);
        social.reports.clear();
        engine::World scene;
        // Adding the component outside a build runs its creation hook at once, so the repair can
        // be checked without a frame.
        scene.createObject("levels").addComponent<LevelManager>();
        EXPECT_EQ(store.hasKey("LEVEL_PLAYED"), !c.absent);
        if (!c.absent) {
            EXPECT_EQ(store.getInt("LEVEL_PLAYED"), c.after);
        }
        ASSERT_EQ(social.reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(social.reports[0].first, c.stored);  // the value read, not 999
        }
    }
}

TEST_F(LeaderboardTest, GetLevelReportsAndAboveTheLastLevelAsksForTheMenu) {
    // An empty scene is enough: it only has to exist under the name that the manager asks for.
    world.addScene("Menu", [](engine::World&) {});
    world.addScene("Game", [](engine::World& w) { w.createObject("levels").addComponent<LevelManager>(); });
    world.loadScene("Game");
    auto* levels = world.findObjectOfType<LevelManager>();
    ASSERT_NE(levels, nullptr);
    social.signedIn = true;

    // 12 % 35 + 10 gives 22 dots. Within the limit the call reports the level but writes no
    // progress.
    const Level twelve = levels->GetLevel(12);
    EXPECT_EQ(twelve.numberDotsOnCircle, 22);
    ASSERT_EQ(social.reports.size(), 1u);
    EXPECT_EQ(social.reports[0].first, 12);
    EXPECT_FALSE(store.hasKey("LEVEL_PLAYED"));

    // The caller still receives a complete record for 1000 (1000 % 35 is 20, so 30 dots), while
    // the stored progress is held at 999 and the scene changes.
    const Level over = levels->GetLevel(1000);
    EXPECT_EQ(over.levelNumber, 1000);
    EXPECT_EQ(over.numberDotsOnCircle, 30);
    EXPECT_EQ(Util::GetLastLevelPlayed(), 999);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 999);
    EXPECT_EQ(world.sceneName(), "Menu");
}
