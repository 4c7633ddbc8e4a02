// The game screen: which level starts when, the level label and buttons, the advert cadence, the
// unlock offer, the top of the level range, and the menu's start state and switches.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"

namespace {

using gametest::FakeAds;
using gametest::GameSceneTest;

class CanvasFlowTest : public GameSceneTest {
protected:
    FakeAds ads;

    void SetUp() override {
        GameSceneTest::SetUp();
        run->ads = &ads;
    }
    void OpenUntilSetUp() {
        Open();
        ASSERT_GT(FramesUntil([&] { return trace.count("level_started") > 0; }, 60), 0);
    }
    static bool Offered(const engine::Button& b) { return b.interactable && b.targetGraphic()->color.a == 1; }
    static bool Hidden(const engine::Button& b) { return !b.interactable && b.targetGraphic()->color.a == 0; }
    float UnlockScale() { return canvas().buttonUnlock->transform().localScale().x; }
    engine::GridLayoutGroup& SettingsColumn() {
        for (engine::Transform* t = &canvas().buttonSetting->transform(); t; t = t->parent())
            if (auto* grid = t->gameObject().getComponent<engine::GridLayoutGroup>()) return *grid;
        throw std::runtime_error("no settings column");
    }
};

struct OpeningRow {
    int last, highest;  // 0: nothing stored
    int level;
    bool previous, next;
};

// The first-frame hook runs in frame 1; 0.1 s of game time later is frame 7.
TEST_F(CanvasFlowTest, TheSceneOpensOnTheLastLevelPlayed) {
    const std::vector<OpeningRow> rows = {
        {0, 0, 1, false, false},  // fresh install
        {3, 5, 3, true, true},
        {5, 5, 5, true, false},
    };
    for (const OpeningRow& row : rows) {
        SCOPED_TRACE(row.level);
        if (row.last) StoreProgress(row.last, row.highest);
        trace.entries.clear();
        Open();
        const long opened = world.time().frameCount();
        Frames(7);
        ASSERT_EQ(trace.count("level_started"), 1);
        EXPECT_EQ(trace.lastFrame("level_started") - opened, 7);
        EXPECT_EQ(game().Level, row.level);
        EXPECT_EQ(canvas().levelText->text, "Level " + std::to_string(row.level) + " / 999");
        EXPECT_EQ(row.previous ? Offered(*canvas().buttonLastLevel) : Hidden(*canvas().buttonLastLevel), true);
        EXPECT_EQ(row.next ? Offered(*canvas().buttonNextLevel) : Hidden(*canvas().buttonNextLevel), true);
        EXPECT_EQ(canvas().buttonNextLevel->transform().localScale(), (engine::Vec3{0.7f, 0.7f, 1}));
    }
}

struct CadenceRow {
    const char* name;
    int setting;
    int readyFrom;             // the interstitial is ready from this end of an attempt on; 0: never
    std::vector<int> counter;  // stored after each end of an attempt
    int shown;
};

TEST_F(CanvasFlowTest, InterstitialCadence) {
    const std::vector<CadenceRow> rows = {
        {"always ready", 5, 1, {1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}, 2},
        {"never ready", 5, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"ready late", 5, 9, {1, 2, 3, 4, 5, 6, 7, 8, 0, 1}, 1},
        {"setting 0", 0, 1, {0, 0, 0}, 3},
    };
    Open();
    for (const CadenceRow& row : rows) {
        SCOPED_TRACE(row.name);
        store.deleteKey("GAMEOVER_COUNT");
        ads = FakeAds{};
        canvas().numberOfPlayToShowInterstitial = row.setting;
        for (std::size_t i = 0; i < row.counter.size(); ++i) {
            ads.interstitialReady = row.readyFrom != 0 && static_cast<int>(i) + 1 >= row.readyFrom;
            const int saves = store.saveCount();
            canvas().ShowAds();
            EXPECT_EQ(store.getInt("GAMEOVER_COUNT"), row.counter[i]) << "end " << i + 1;
            EXPECT_GT(store.saveCount(), saves);
        }
        EXPECT_EQ(ads.interstitialsShown, row.shown);
    }
}

// With a rewarded video ready the first failure pops the unlock button in (0 to 1 in 0.3 s), the
// next pulses it three times to 1.5 and back (1.8 s), ending at 1.
TEST_F(CanvasFlowTest, TheUnlockOfferPopsInThenPulses) {
    OpenUntilSetUp();
    ads.rewardedReady = true;
    ASSERT_EQ(UnlockScale(), 0);
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    EXPECT_TRUE(world.log().contains("ShowButtonUnlock - IsReadyRewardedVideo = true"));
    Frames(17);
    EXPECT_LT(UnlockScale(), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(UnlockScale(), 1);

    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    int peaks = 0;
    float previous = 1, top = 1;
    bool rising = false;
    for (int i = 1; i <= 108; ++i) {
        Frames(1);
        const float s = UnlockScale();
        if (rising && s < previous) ++peaks;
        rising = s > previous;
        top = std::max(top, s);
        previous = s;
    }
    EXPECT_EQ(peaks, 3);
    EXPECT_FLOAT_EQ(top, 1.5f);
    EXPECT_FLOAT_EQ(UnlockScale(), 1);
}

// Caught half-way through its pop-in, the button is tweened to 1 again, not pulsed.
TEST_F(CanvasFlowTest, AnOfferCaughtHalfWayIsNotPulsed) {
    OpenUntilSetUp();
    ads.rewardedReady = true;
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(8);
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_LE(UnlockScale(), 1.0f);
    }
    EXPECT_FLOAT_EQ(UnlockScale(), 1);
}

// Pressed while it pulses, the offer shrinks away and stays gone on the level it unlocked, over
// what is left of the pulse; the next failure shows it again.
TEST_F(CanvasFlowTest, ThePressedOfferHidesAndStaysHidden) {
    StoreProgress(4, 4);
    OpenUntilSetUp();
    ads.rewardedReady = true;
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(20);
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(10);
    ASSERT_GT(UnlockScale(), 1);
    RunInFrame([&] { canvas().buttonUnlock->click(); });
    EXPECT_EQ(game().Level, 5);
    for (int i = 0; i < 180; ++i) {
        const float before = UnlockScale();
        Frames(1);
        ASSERT_LE(UnlockScale(), before) << i;
    }
    EXPECT_EQ(UnlockScale(), 0);
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(20);
    EXPECT_FLOAT_EQ(UnlockScale(), 1);
}

TEST_F(CanvasFlowTest, NoRewardedVideoNoOffer) {
    OpenUntilSetUp();
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(30);
    EXPECT_TRUE(world.log().contains("ShowButtonUnlock - IsReadyRewardedVideo = false"));
    EXPECT_EQ(UnlockScale(), 0);
}

TEST_F(CanvasFlowTest, AWatchedRewardedVideoStartsTheNextLevel) {
    StoreProgress(4, 4);
    OpenUntilSetUp();
    ads.rewardedReady = true;
    ads.rewardWatched = false;
    RunInFrame([&] { canvas().buttonUnlock->click(); });
    EXPECT_EQ(ads.rewardedShown, 1);
    EXPECT_EQ(game().Level, 4);
    ads.rewardWatched = true;
    RunInFrame([&] { canvas().buttonUnlock->click(); });
    EXPECT_EQ(game().Level, 5);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 5);
}

// Level 1000 is shown as such; the level parameters pin both stored levels to 999 and the menu
// scene replaces the game at the end of the frame.
TEST_F(CanvasFlowTest, PastTheLastLevelTheMenuTakesOver) {
    StoreProgress(999, 999);
    OpenUntilSetUp();
    std::string label;
    RunInFrame([&] {
        canvas().PlayNextLevel();
        label = canvas().levelText->text;
    });
    EXPECT_EQ(label, "Level 1000 / 999");
    EXPECT_EQ(Util::GetLastLevelPlayed(), 999);
    EXPECT_EQ(Util::GetMaxLevelUnlock(), 999);
    EXPECT_EQ(world.sceneName(), "Menu");
}

// --- the menu -----------------------------------------------------------------------------------

TEST_F(CanvasFlowTest, TheMenuStartsClosedWithTheOfferHiddenAndTheMusicBySoundSwitch) {
    Util::SetSoundOff();
    Open();
    EXPECT_EQ(SettingsColumn().spacing, (engine::Vec2{0, -43}));
    EXPECT_EQ(UnlockScale(), 0);
    engine::Transform& sound = canvas().buttonSound->transform();
    EXPECT_FALSE(sound.child(0)->gameObject().activeSelf());
    EXPECT_TRUE(sound.child(1)->gameObject().activeSelf());
    EXPECT_FALSE(canvas().music()->isPlaying());

    RunInFrame([&] { canvas().buttonSound->click(); });
    EXPECT_TRUE(Util::SoundIsOn());
    EXPECT_TRUE(canvas().music()->isPlaying());
    EXPECT_TRUE(sound.child(0)->gameObject().activeSelf());
    EXPECT_FALSE(sound.child(1)->gameObject().activeSelf());

    RunInFrame([&] { canvas().buttonSound->click(); });
    EXPECT_EQ(store.getInt("SOUND_ON"), 0);
    EXPECT_FALSE(canvas().music()->isPlaying());
    EXPECT_TRUE(sound.child(1)->gameObject().activeSelf());
}

// A click during the 1 s toggle is ignored; the next one closes the column again.
TEST_F(CanvasFlowTest, TheSettingsColumnTogglesOncePerSecond) {
    Open();
    engine::Button& settings = *canvas().buttonSetting;
    RunInFrame([&] { settings.click(); });
    Frames(30);
    RunInFrame([&] { settings.click(); });
    Frames(30);
    EXPECT_EQ(SettingsColumn().spacing.y, 10);
    EXPECT_TRUE(settings.enabled());
    RunInFrame([&] { settings.click(); });
    Frames(60);
    EXPECT_EQ(SettingsColumn().spacing.y, -43);
}

TEST_F(CanvasFlowTest, PreviousWithdrawsTheOfferAndNextLeavesIt) {
    StoreProgress(5, 6);
    OpenUntilSetUp();
    ads.rewardedReady = true;
    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(20);
    Util::SetCountGameOver(2);

    RunInFrame([&] { canvas().buttonLastLevel->click(); });
    EXPECT_EQ(game().Level, 4);
    EXPECT_EQ(Util::GetCountGameOver(), 0);
    Frames(20);
    EXPECT_EQ(UnlockScale(), 0);

    RunInFrame([&] { canvas().ShowButtonUnlock(); });
    Frames(20);
    RunInFrame([&] { canvas().buttonNextLevel->click(); });
    EXPECT_EQ(game().Level, 5);
    Frames(20);
    EXPECT_EQ(UnlockScale(), 1);
    EXPECT_EQ(canvas().buttonNextLevel->transform().localScale().x, 0);
    // Back at 0.7 once the new ring has grown in.
    Frames(60);
    EXPECT_FLOAT_EQ(canvas().buttonNextLevel->transform().localScale().x, 0.7f);
}

}  // namespace
