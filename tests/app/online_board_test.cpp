// The online leaderboard against a real rimwhirl-server on a free loopback port: sign-in, reports,
// the card, the game's rule for reports made before sign-in, an unreachable server, and a
// headless run of the built game that plays to level 6 on it.
#ifdef RIMWHIRL_SERVER_EXE
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/social/online/BoardClient.h"
#include "engine/social/online/HttpBoardTransport.h"
#include "engine/social/online/OnlineSocial.h"
#include "engine/storage/MemoryStore.h"
#include "engine/storage/sqlite/SqliteStore.h"
#include "server/load/LocalServer.h"
#include "services/RunContext.h"
#include "social/LeaderboardManager.h"
#include "tests/app/run_rimwhirl.h"

namespace {

namespace fs = std::filesystem;
using engine::BoardClient;
using engine::OnlineSocial;

const std::string kBoard = "levels";

class OnlineBoard : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("rimwhirl-online-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        server_ = std::make_unique<board::LocalServer>(
            RIMWHIRL_SERVER_EXE, std::vector<std::string>{"--database", "sqlite:" + (dir_ / "board.sqlite3").string(),
                                                          "--sign-ins-per-minute", "0"});
        url_ = "http://127.0.0.1:" + std::to_string(server_->port());
    }
    void TearDown() override {
        server_.reset();
        fs::remove_all(dir_);
    }

    /// Every request asked for, and those their answers ask for, answered and delivered.
    static void settle(OnlineSocial& online) {
        for (int round = 0; round < 4; ++round) {
            online.waitIdle();
            online.pump();
        }
    }

    std::unique_ptr<engine::BoardTransport> transport() const {
        return std::make_unique<engine::HttpBoardTransport>(url_, OnlineSocial::kRequestSeconds);
    }

    engine::BoardPage board(const std::string& token = "") {
        BoardClient client(url_, 5);
        auto page = client.fetch(token, kBoard, 10);
        EXPECT_TRUE(page) << "the board cannot be read";
        return page.value_or(engine::BoardPage{});
    }

    fs::path dir_;
    std::unique_ptr<board::LocalServer> server_;
    std::string url_;
};

TEST_F(OnlineBoard, SignsInOnceKeepsThePlayerAndKeepsTheBestReported) {
    engine::MemoryStore store;
    std::vector<bool> answers;
    std::string id;
    {
        OnlineSocial online(&store, transport(), kBoard);
        // Two asks before the answer share one new player.
        online.authenticate([&](bool ok) { answers.push_back(ok); });
        online.authenticate([&](bool ok) { answers.push_back(ok); });
        EXPECT_FALSE(online.isAuthenticated());  // never within the call: the answer waits for pump()
        settle(online);
        ASSERT_EQ(answers, (std::vector<bool>{true, true}));
        id = store.getString(OnlineSocial::kPlayerKey, "");
        EXPECT_FALSE(id.empty());
        EXPECT_EQ(store.getString(OnlineSocial::kTokenKey, "").size(), 64u);
        EXPECT_FALSE(store.getString(OnlineSocial::kNameKey, "").empty());

        for (int score : {4, 3}) online.reportScore(score, kBoard, [&](bool ok) { answers.push_back(ok); });
        settle(online);
        EXPECT_EQ(answers, (std::vector<bool>{true, true, true, true}));
    }
    // A later run on the same progress is the same player, signed in without a new one.
    OnlineSocial again(&store, transport(), kBoard);
    again.authenticate([&](bool ok) { answers.push_back(ok); });
    settle(again);
    EXPECT_TRUE(again.isAuthenticated());
    EXPECT_EQ(store.getString(OnlineSocial::kPlayerKey, ""), id);
    const engine::BoardPage page = board(store.getString(OnlineSocial::kTokenKey, ""));
    EXPECT_EQ(page.total, 1);
    ASSERT_TRUE(page.me);
    EXPECT_EQ(page.me->best, 4);
    EXPECT_EQ(page.me->name, store.getString(OnlineSocial::kNameKey, ""));
}

// The game's rule: a report made while signed out starts a sign-in and is dropped. The log lines
// are the game's own, and the token is in none of them.
TEST_F(OnlineBoard, AReportBeforeSignInStartsOneAndIsDropped) {
    engine::MemoryStore store;
    engine::Log log;
    OnlineSocial online(&store, transport(), kBoard);
    RunScope run;
    run->store = &store;
    run->social = &online;
    run->log = &log;
    LeaderboardManager::LEADERBOARDID(kBoard);

    LeaderboardManager::ReportScore(5);
    settle(online);
    EXPECT_TRUE(LeaderboardManager::IsInitialized());
    EXPECT_EQ(board().total, 0);  // the 5 was dropped
    LeaderboardManager::ReportScore(7);
    settle(online);

    const engine::BoardPage page = board();
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].best, 7);
    const std::vector<std::string> lines = log.lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"setting leaderboard id = levels", "AuthAndroid success = True",
                                               "Update Score Success"}));
    const std::string token = store.getString(OnlineSocial::kTokenKey, "");
    for (const std::string& line : lines) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(OnlineBoard, TheCardShowsTheTopAndTheOwnRankAndChangesTheName) {
    BoardClient other(url_, 5);
    const auto rival = other.signIn();
    ASSERT_TRUE(rival);
    ASSERT_EQ(other.report(rival->token, kBoard, 9), BoardClient::Outcome::Ok);

    engine::MemoryStore store;
    engine::World world;
    world.input().setScreenSize(390, 844);
    OnlineSocial online(&store, transport(), kBoard);
    online.attach(&world);
    online.authenticate({});
    settle(online);
    online.reportScore(6, kBoard, {});
    settle(online);
    const std::string name = online.playerName();

    online.showLeaderboard();
    EXPECT_EQ(online.cardLines(), (std::vector<std::string>{"LEADERBOARD", "Loading"}));
    settle(online);
    EXPECT_EQ(online.cardLines(),
              (std::vector<std::string>{"LEADERBOARD", "1. " + rival->name + "   level 9", "2. " + name + "   level 6",
                                        "You: 2. " + name + "   level 6"}));

    world.frame(1.0 / 60);  // the loading card goes
    ASSERT_TRUE(online.pressChangeName());
    settle(online);
    const std::string renamed = online.playerName();
    EXPECT_NE(renamed, name);
    EXPECT_EQ(board().entries.at(1).name, renamed);
    EXPECT_EQ(online.cardLines().back(), "You: 2. " + renamed + "   level 6");
    online.attach(nullptr);
}

// Progress from another board's server: its token is unknown here, so it is forgotten, the card
// still shows this board, and the next sign-in makes a player here.
TEST_F(OnlineBoard, ATokenTheServerDoesNotKnowIsForgotten) {
    engine::MemoryStore store;
    store.setString(OnlineSocial::kPlayerKey, "7");
    store.setString(OnlineSocial::kTokenKey, std::string(64, 'f'));
    store.setString(OnlineSocial::kNameKey, "Elsewhere 12");
    engine::World world;
    OnlineSocial online(&store, transport(), kBoard);
    online.attach(&world);
    online.showLeaderboard();
    settle(online);
    EXPECT_EQ(online.cardLines(), (std::vector<std::string>{"LEADERBOARD", "No score yet"}));
    EXPECT_FALSE(store.hasKey(OnlineSocial::kTokenKey));

    online.authenticate({});
    settle(online);
    ASSERT_TRUE(online.isAuthenticated());
    EXPECT_NE(store.getString(OnlineSocial::kNameKey, ""), "Elsewhere 12");
    online.attach(nullptr);
}

// Reports still queued when the game ends are sent on the way out, and a player signed in after
// the last frame is kept.
TEST_F(OnlineBoard, ReportsQueuedAtTheEndAreSent) {
    engine::MemoryStore store;
    {
        OnlineSocial online(&store, transport(), kBoard);
        online.authenticate({});
        settle(online);
        for (int score = 1; score <= 8; ++score) online.reportScore(score, kBoard, {});
    }
    EXPECT_TRUE(store.hasKey(OnlineSocial::kTokenKey));
    const engine::BoardPage page = board();
    ASSERT_EQ(page.entries.size(), 1u);
    EXPECT_EQ(page.entries[0].best, 8);

    engine::MemoryStore fresh;
    {
        OnlineSocial online(&fresh, transport(), kBoard);
        online.authenticate({});
        online.waitIdle();  // answered, never pumped
    }
    EXPECT_EQ(fresh.getString(OnlineSocial::kTokenKey, "").size(), 64u);
}

TEST_F(OnlineBoard, WithoutAServerSignInFailsAndTheCardShowsTheDevicesBest) {
    server_->stop(SIGTERM);
    engine::MemoryStore store;
    engine::World world;
    OnlineSocial online(&store, transport(), kBoard);
    online.attach(&world);
    std::vector<bool> answers;
    online.authenticate([&](bool ok) { answers.push_back(ok); });
    online.reportScore(3, kBoard, [&](bool ok) { answers.push_back(ok); });
    settle(online);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_FALSE(online.isAuthenticated());
    EXPECT_FALSE(store.hasKey(OnlineSocial::kTokenKey));

    online.showLeaderboard();
    settle(online);
    EXPECT_EQ(online.cardLines(), (std::vector<std::string>{"LEADERBOARD", "Offline: best level 3 on this device"}));
    EXPECT_FALSE(online.pressChangeName());
    online.attach(nullptr);
}

// The player is signed in beforehand, as by an earlier run: a sign-in made by this run could
// still be on its way on a busy machine when level 6 starts, and the rule drops reports until then.
TEST_F(OnlineBoard, AHeadlessRunToLevel6LeavesBest6ForItsPlayer) {
    const fs::path data = dir_ / "data";
    engine::Log log;
    std::string error, token;
    {
        auto progress = engine::SqliteStore::open(data, log, error);
        ASSERT_TRUE(progress) << error;
        OnlineSocial earlier(progress.get(), transport(), kBoard);
        earlier.authenticate({});
        settle(earlier);
        token = progress->getString(OnlineSocial::kTokenKey, "");
        ASSERT_FALSE(token.empty());
    }
    const runtest::Result run =
        runtest::runRimwhirl(dir_, {"--headless", "--autoplay", "--seed", "1", "--no-ads", "--until-level", "6",
                                    "--max-seconds", "1200", "--data-dir", data.string(), "--leaderboard", url_});
    ASSERT_EQ(run.status, 0) << run.err;

    BoardClient client(url_, 5);
    const auto page = client.fetch(token, "org.rimwhirl.levels", 10);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total, 1);
    ASSERT_TRUE(page->me);
    EXPECT_EQ(page->me->best, 6);
}

}  // namespace
#endif
