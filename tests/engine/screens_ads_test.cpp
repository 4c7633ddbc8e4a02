// The advert stand-in on the simulated clock: how long its cards stay, when each kind is ready
// again, what the rewarded card answers, and game time standing still while a card is up.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/LocalAds.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerRouter.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace {

struct Names : engine::TraceSink {
    std::vector<std::string> names;
    std::vector<bool> rewards;
    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override {
        names.emplace_back(name);
        for (const auto& f : fields)
            if (f.key == "reward") rewards.push_back(f.integer != 0);
    }
};

/// Runs a call once from its every-frame hook; also reports whether the game saw a mouse press.
class Probe : public engine::Component {
public:
    std::function<void()> call;
    int pressesSeen = 0;
    void onFrame() override {
        if (world().input().mouseButtonDown(0)) ++pressesSeen;
        if (auto c = std::move(call)) {
            call = nullptr;
            c();
        }
    }
};

class LocalAdsTest : public ::testing::Test {
protected:
    Names trace;
    engine::World world;
    engine::LocalAds ads{world};
    Probe* probe = nullptr;

    void SetUp() override {
        world.setTraceSink(&trace);
        world.createObject("router").addComponent<engine::PointerRouter>();
        probe = &world.createObject("probe").addComponent<Probe>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.frame(1.0 / 60);
            world.input().endFrame();
        }
    }
    void Click(engine::Vec2 p) {
        world.input().pressMouse(p);
        world.input().releaseMouse(p);
        Frames(1);
    }
    /// The card's big count of whole seconds left, or empty when no card shows one.
    std::string Countdown() {
        for (const auto& o : world.objects())
            if (auto* t = o->getComponent<engine::Text>();
                t && o->activeInHierarchy() && !o->destroyRequested() && t->fontSize >= 100)
                return t->text;
        return "";
    }
    engine::Vec2 ButtonAt() {
        engine::UiFrame frame;
        EXPECT_TRUE(engine::resolveUiFrame(ads.cardButton()->gameObject(), 1080, 1920, frame));
        return frame.screenRect().centre();
    }
};

// Shown at frame 0: 3 s is frame 180, and the next one is ready 1 s after that.
TEST_F(LocalAdsTest, TheInterstitialClosesByItselfAfterThreeSecondsAndIsReadyASecondLater) {
    ASSERT_TRUE(ads.isReadyInterstitial());
    ads.showInterstitial();
    EXPECT_EQ(trace.names, std::vector<std::string>{"interstitial_shown"});
    EXPECT_FALSE(ads.isReadyInterstitial());
    EXPECT_TRUE(ads.isReadyRewardedVideo()) << "each kind has its own card";
    EXPECT_EQ(Countdown(), "3");
    std::vector<std::string> counted;
    for (int i = 0; i < 179; ++i) {
        Frames(1);
        if (counted.empty() || counted.back() != Countdown()) counted.push_back(Countdown());
    }
    EXPECT_EQ(counted, (std::vector<std::string>{"3", "2", "1"})) << "counted down as the rewarded card is";
    EXPECT_TRUE(ads.cardUp());
    EXPECT_EQ(world.time().scaledTime(), 0) << "game time stands still";
    Frames(1);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(world.time().timeScale(), 1);
    Frames(59);
    EXPECT_FALSE(ads.isReadyInterstitial());
    Frames(1);
    EXPECT_TRUE(ads.isReadyInterstitial());

    // Shown again, the same card comes back counting from 3: nothing is built twice.
    const std::size_t objects = world.objects().size();
    ads.showInterstitial();
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_EQ(Countdown(), "3");
    Frames(180);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(Countdown(), "");
}

TEST_F(LocalAdsTest, ItsButtonClosesTheInterstitialAndPressesNeverPassTheCard) {
    ads.showInterstitial();
    Frames(30);
    Click({540, 1700});  // on the card, off its button
    EXPECT_TRUE(ads.cardUp());
    Click(ButtonAt());
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(probe->pressesSeen, 0);
    Click({540, 1700});
    EXPECT_EQ(probe->pressesSeen, 1);
}

struct RewardRow {
    const char* name;
    std::optional<int> skipAtFrame;  // empty: watched to the end
    bool rewarded;
    int closedAtFrame;
};

TEST_F(LocalAdsTest, TheRewardedCardRewardsOnlyACountdownRunOut) {
    const std::vector<RewardRow> rows = {
        {"watched", std::nullopt, true, 300},
        {"skipped at once", 1, false, 1},
        {"skipped in the last frame", 299, false, 299},
    };
    for (const RewardRow& row : rows) {
        SCOPED_TRACE(row.name);
        Frames(120);  // ready again after the previous row
        ASSERT_TRUE(ads.isReadyRewardedVideo());
        trace = {};
        std::optional<bool> answer;
        int frames = 0;
        ads.showRewardedVideo([&](bool rewarded) { answer = rewarded; });
        EXPECT_FALSE(ads.isReadyRewardedVideo());
        while (!answer && frames < 400) {
            ++frames;
            if (row.skipAtFrame && frames == *row.skipAtFrame) {
                Click(ButtonAt());
            } else {
                Frames(1);
            }
        }
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, row.rewarded);
        EXPECT_EQ(frames, row.closedAtFrame);
        EXPECT_EQ(trace.names, std::vector<std::string>{"rewarded_shown"});
        EXPECT_EQ(trace.rewards, std::vector<bool>{row.rewarded});
        Frames(1);
        EXPECT_FALSE(ads.cardUp());
    }
}

// The rate prompt's end (or a resume) asking for time scale 1 while a card is up waits for the
// card; a time scale of 0 found at the start, or asked for last, is put back.
TEST_F(LocalAdsTest, AScaleAskedForWhileACardIsUpWaitsForItsEnd) {
    ads.showInterstitial();
    Frames(10);
    probe->call = [&] { world.time().setTimeScale(1); };
    Frames(1);
    const double frozen = world.time().scaledTime();
    Frames(100);
    EXPECT_EQ(world.time().scaledTime(), frozen);
    Frames(69);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(world.time().timeScale(), 1);

    Frames(60);
    world.time().setTimeScale(0);
    ads.showInterstitial();
    Frames(180);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(world.time().timeScale(), 0);

    // A 1 and then a 0 asked for (a level's set-up, then the rate prompt stopping the game): the
    // 0 is what comes back, and the game stays stopped behind the prompt.
    world.time().setTimeScale(1);
    Frames(60);
    ads.showInterstitial();
    probe->call = [&] { world.time().setTimeScale(1); };
    Frames(60);
    probe->call = [&] { world.time().setTimeScale(0); };
    Frames(130);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_EQ(world.time().timeScale(), 0);
}

// Escape skips, and with two cards up only the newest goes.
TEST_F(LocalAdsTest, TheBackKeyClosesTheNewestCard) {
    std::optional<bool> answer;
    ads.showInterstitial();
    ads.showRewardedVideo([&](bool rewarded) { answer = rewarded; });
    EXPECT_TRUE(world.input().backCaptured());
    Frames(10);
    world.input().pressBack();
    Frames(1);
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_TRUE(ads.cardUp());
    EXPECT_TRUE(world.input().backCaptured());
    world.input().pressBack();
    Frames(1);
    EXPECT_FALSE(ads.cardUp());
    EXPECT_FALSE(world.input().backCaptured());
}

TEST_F(LocalAdsTest, ASceneLoadTakesTheCardAndAnswersNoReward) {
    world.addScene("Empty", [](engine::World&) {});
    std::optional<bool> answer;
    ads.showRewardedVideo([&](bool rewarded) { answer = rewarded; });
    world.loadScene("Empty");
    ASSERT_TRUE(answer);
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(ads.cardUp());
}

}  // namespace
