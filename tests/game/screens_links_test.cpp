// The small buttons and links, and the local leaderboard behind them: which address a store
// button opens, what the single-action components do, and the lazy sign-in, the kept best scores
// and the overlay of the leaderboard on this machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LocalSocial.h"
#include "engine/platform/UrlOpener.h"
#include "engine/storage/MemoryStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Text.h"
#include "game/Util.h"
#include "services/Links.h"
#include "services/RunContext.h"
#include "social/LeaderboardManager.h"
#include "ui/ButtonStart.h"
#include "ui/LoadSite.h"
#include "ui/OnClickWebButton.h"
#include "ui/OpenLeaderboard.h"
#include "ui/OpenMoreGames.h"
#include "ui/PostScore.h"
#include "ui/ReloadScene.h"
#include "ui/SetText.h"

namespace {

struct RecordingOpener : engine::UrlOpener {
    std::vector<std::string> opened;
    void open(const std::string& url) override { opened.push_back(url); }
};

constexpr const char* kBoard = "org.rimwhirl.levels";

class LinksTest : public ::testing::Test {
protected:
    RunScope run;
    engine::MemoryStore store;
    RecordingOpener opener;
    std::int64_t clock = 1738343045;  // 2025-01-31 17:04:05 UTC
    engine::LocalSocial social{&store, [this] { return clock; }};
    engine::World world;

    void SetUp() override {
        run->store = &store;
        run->linkOpener = &opener;
        social.attach(&world);
        run->social = &social;
        run->log = &world.log();
        LeaderboardManager::LEADERBOARDID(kBoard);
        world.createObject("router").addComponent<engine::PointerRouter>();
    }
    void TearDown() override { social.attach(nullptr); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.frame(1.0 / 60);
            world.input().endFrame();
            social.pump();
        }
    }
    /// A full-screen button on a canvas of its own, carrying T.
    template <class T>
    T& OnButton(engine::Button** button = nullptr) {
        world.beginBuild();
        auto& canvas = world.createObject("canvas");
        canvas.addComponent<engine::Canvas>();
        auto& o = world.createObject("button", &canvas.transform());
        o.addComponent<engine::Image>();
        engine::Button& b = o.addComponent<engine::Button>();
        T& t = o.addComponent<T>();
        world.endBuild();
        if (button) *button = &b;
        return t;
    }
    void SignIn() {
        LeaderboardManager::AuthAndroid();
        social.pump();
    }
};

struct PrecedenceRow {
    bool apple, google, amazon;
    const char* opens;
};

// Attached at the first frame, so each row runs one frame before its click.
TEST_F(LinksTest, StoreButtonPrecedence) {
    const std::vector<PrecedenceRow> rows = {
        {false, false, false, "A"}, {true, false, false, "A"}, {false, true, false, "G"}, {false, false, true, "M"},
        {true, true, false, "A"},   {false, true, true, "G"},  {true, true, true, "A"},
    };
    for (const PrecedenceRow& row : rows) {
        SCOPED_TRACE(std::string(row.apple ? "apple " : "") + (row.google ? "google " : "") +
                     (row.amazon ? "amazon" : ""));
        engine::Button* button = nullptr;
        auto& web = OnButton<OnClickWebButton>(&button);
        web.isAppleStore = row.apple;
        web.isGoogleStore = row.google;
        web.isAmazonStore = row.amazon;
        web.urlAppleStore = "A";
        web.urlGoogleStore = "G";
        web.urlAmazonStore = "M";
        button->click();
        EXPECT_TRUE(opener.opened.empty()) << "not attached before the first frame";
        Frames(1);
        button->click();
        EXPECT_EQ(opener.opened, std::vector<std::string>{row.opens});
        opener.opened.clear();
        world.destroy(web.gameObject().transform().parent()->gameObject());
    }
}

// The default links go over unchanged, the empty Google one included.
TEST_F(LinksTest, StoreButtonDefaults) {
    auto& web = OnButton<OnClickWebButton>();
    web.OnClicked();
    web.isGoogleStore = true;
    web.OnClicked();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{Links::AppleStorePage, ""}));
    EXPECT_TRUE(Links::AppleStorePage.rfind("https://", 0) == 0);
}

TEST_F(LinksTest, SingleActionComponents) {
    SignIn();
    engine::Button* postButton = nullptr;
    auto& post = OnButton<PostScore>(&postButton);
    EXPECT_EQ(post.score, 10);
    postButton->click();
    EXPECT_EQ(social.bestScore(kBoard), 10);

    engine::Button* boardButton = nullptr;
    OnButton<OpenLeaderboard>(&boardButton);
    boardButton->click();
    EXPECT_EQ(social.leaderboardShown(), 1);

    OnButton<LoadSite>().OpenURL();
    OnButton<OpenMoreGames>().OnClicked();
    EXPECT_EQ(opener.opened, (std::vector<std::string>{Links::PublisherWebSite, Links::MoreGamesPage}));

    world.beginBuild();
    auto& label = world.createObject("label");
    auto& text = label.addComponent<engine::Text>();
    label.addComponent<SetText>();
    world.endBuild();
    EXPECT_EQ(text.text, "Open Leaderboard");
}

TEST_F(LinksTest, StartLoadsTheNextSceneAndReloadTheFirst) {
    std::vector<std::string> loaded;
    world.onSceneLoaded = [&](const std::string& name) { loaded.push_back(name); };
    engine::Button* reload = nullptr;
    world.addScene("Menu", [&](engine::World& w) { w.createObject("start").addComponent<ButtonStart>(); });
    world.addScene("Game", [&](engine::World& w) {
        w.createObject("canvas").addComponent<engine::Canvas>();
        auto& o = w.createObject("reload", &w.find("canvas")->transform());
        reload = &o.addComponent<engine::Button>();
        o.addComponent<ReloadScene>();
    });
    world.loadScene("Menu");
    world.findObjectOfType<ButtonStart>()->OnClickedButtonStart();
    reload->click();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Menu", "Game", "Menu"}));
}

// Signed out, a report is dropped and asks for sign-in, which comes with the next pump.
TEST_F(LinksTest, TheLeaderboardDropsTheFirstScoreThenKeepsTheBest) {
    LeaderboardManager::ReportScore(3);
    EXPECT_EQ(social.authenticationRequests(), 1);
    EXPECT_FALSE(LeaderboardManager::IsInitialized());
    social.pump();
    EXPECT_TRUE(LeaderboardManager::IsInitialized());
    EXPECT_TRUE(social.boards().empty()) << "the first score is lost, not queued";

    LeaderboardManager::ReportScore(5);
    clock += 60;
    LeaderboardManager::ReportScore(4);
    EXPECT_EQ(social.bestScore(kBoard), 5);
    EXPECT_EQ(social.bestTime(kBoard), "2025-01-31 17:04:05");
    LeaderboardManager::ReportScore(9);
    EXPECT_EQ(social.bestScore(kBoard), 9);
    EXPECT_EQ(social.bestTime(kBoard), "2025-01-31 17:05:05");
    EXPECT_EQ(social.authenticationRequests(), 1);

    // Kept in the progress store: another run reads them back.
    engine::LocalSocial later(&store);
    EXPECT_EQ(later.bestScore(kBoard), 9);
    EXPECT_EQ(later.boards(), std::vector<std::string>{kBoard});
}

// One overlay at a time, listing the best level and when it was reached; a click anywhere on it
// closes it.
TEST_F(LinksTest, TheLeaderboardOverlayListsTheBestAndClosesOnAClick) {
    SignIn();
    LeaderboardManager::ReportScore(12);
    clock += 3 * 86400;
    LeaderboardManager::ShowLeaderboardUI();
    LeaderboardManager::ShowLeaderboardUI();
    EXPECT_EQ(social.leaderboardShown(), 2);
    ASSERT_TRUE(social.overlayUp());
    int overlays = 0;
    std::vector<std::string> texts;
    for (const auto& o : world.objects()) {
        overlays += o->name() == "Leaderboard overlay";
        if (auto* t = o->getComponent<engine::Text>()) texts.push_back(t->text);
    }
    EXPECT_EQ(overlays, 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Best level: 12"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "reached 3 days ago"), 1);
    for (const std::string& t : texts) {
        EXPECT_EQ(t.find(kBoard), std::string::npos) << t;
        EXPECT_EQ(t.find("UTC"), std::string::npos) << t;
    }

    world.input().pressMouse({100, 100});
    Frames(1);
    EXPECT_TRUE(social.overlayUp()) << "a button clicks as it is let go";
    world.input().releaseMouse({100, 100});
    Frames(1);
    EXPECT_FALSE(social.overlayUp());
    EXPECT_EQ(world.find("Leaderboard overlay"), nullptr);
}

// Calendar days on the UTC clock, not 24-hour spans: just after midnight a best of last evening
// was yesterday.
TEST(LocalSocialDates, AreToldAsAFriendlyDate) {
    constexpr std::int64_t kNow = 1738343045;  // Friday 2025-01-31 17:04:05 UTC
    const struct {
        const char* stamp;
        std::int64_t now;
        const char* text;
    } rows[] = {
        {"2025-01-31 17:04:05", kNow, "today"},
        {"2025-01-31 00:00:00", kNow, "today"},
        {"2025-01-30 23:59:59", kNow, "yesterday"},
        {"2025-01-30 23:59:59", 1738281601, "yesterday"},  // 2025-01-31 00:00:01
        {"2025-01-28 09:00:00", kNow, "3 days ago"},
        {"2025-01-25 09:00:00", kNow, "6 days ago"},
        {"2025-01-24 09:00:00", kNow, "24 Jan 2025"},
        {"2024-02-29 12:00:00", kNow, "29 Feb 2024"},
        {"2025-02-01 08:00:00", kNow, "1 Feb 2025"},  // a clock set back: the date, never "-1 days ago"
        {"not a stamp", kNow, "not a stamp"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(engine::LocalSocial::friendlyDate(row.stamp, row.now), row.text) << row.stamp << " at " << row.now;
}

// A best's stamp is the UTC calendar's, worked out without the C library's (leap days, the turns
// of a year and a century, before 1970).
TEST(LocalSocialDates, StampABestInUtc) {
    const struct {
        std::int64_t at;
        const char* stamp;
    } rows[] = {
        {0, "1970-01-01 00:00:00"},
        {-1, "1969-12-31 23:59:59"},
        {951782400, "2000-02-29 00:00:00"},
        {951868799, "2000-02-29 23:59:59"},
        {1709251199, "2024-02-29 23:59:59"},
        {1735689599, "2024-12-31 23:59:59"},
        {4107542400, "2100-03-01 00:00:00"},
    };
    for (const auto& row : rows) {
        engine::MemoryStore store;
        engine::LocalSocial social{&store, [&row] { return row.at; }};
        social.reportScore(1, kBoard, nullptr);
        EXPECT_EQ(social.bestTime(kBoard), row.stamp) << row.at;
    }
}

// While the overlay is up the back key is the game's, and closes it; then it ends the game again.
TEST_F(LinksTest, TheBackKeyClosesTheLeaderboardOverlay) {
    EXPECT_FALSE(world.input().backCaptured());
    LeaderboardManager::ShowLeaderboardUI();
    EXPECT_TRUE(world.input().backCaptured());
    Frames(2);
    EXPECT_TRUE(social.overlayUp());
    world.input().pressBack();
    Frames(1);
    EXPECT_FALSE(social.overlayUp());
    EXPECT_FALSE(world.input().backCaptured());
}

}  // namespace
