// The built-in player and the screens that stop play: it answers the rate popup with "later" once
// its buttons act, and closes an advert card that stays up, both by tapping the button.
#include <functional>

#include "app/Autoplay.h"
#include "engine/platform/LocalAds.h"
#include "services/RunContext.h"
#include "tests/content/game_scene_fixture.h"
#include "ui/RateUsManager.h"

namespace {

using gametest::GameSceneTest;

constexpr double kFrame = 1.0 / 60;

class AutoplayScreensTest : public GameSceneTest {
protected:
    /// Frames as the run loop makes them, the player first; the number run until done(), or -1.
    int PlayFrames(Autoplay& player, int limit, const std::function<bool()>& done) {
        for (int i = 1; i <= limit; ++i) {
            player.beforeFrame(world.time().realTime() + kFrame);
            world.frame(kFrame);
            world.input().endFrame();
            if (done()) return i;
        }
        return -1;
    }
};

TEST_F(AutoplayScreensTest, TapsLaterOnTheRatePopupAndClosesAnAdvertCard) {
    engine::LocalAds ads(world);
    run->ads = &ads;
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    Open();
    Autoplay player(world);
    const int untilPlay = PlayFrames(player, 600, [&] { return trace.count("play_started") > 0; });
    ASSERT_GT(untilPlay, 0);

    // The interstitial would close by itself at 3 s; the player closes it after 1 s.
    RunInFrame([&] { AdsManager::Instance().showInterstitial(); });
    const int cardFrames = PlayFrames(player, 300, [&] { return !ads.cardUp(); });
    EXPECT_GE(cardFrames, 60);
    EXPECT_LT(cardFrames, 70);

    // The popup's buttons act after its 1 s fade; one tap, then the 1 s fade out.
    RunInFrame([&] { world.findObjectOfType<RateUsManager>()->CheckIfPromptRateDialogue(); });
    ASSERT_EQ(trace.count("rate_prompt_opened"), 1);
    const int popupFrames = PlayFrames(player, 600, [&] { return world.time().timeScale() == 1; });
    EXPECT_GE(popupFrames, 120);
    EXPECT_LT(popupFrames, 130);
    EXPECT_EQ(trace.count("rate_choice"), 1);
    EXPECT_EQ(store.getInt(Util::NUMOFLEVELPLAYED), 0);
}

// A win that brings the prompt and an interstitial at once, the card over the popup, and game
// time running behind the popup's fade-in (the next level's set-up asks for it): the player closes
// the card, then taps "later", and makes no play touch meanwhile, whose place at the centre of the
// screen is the popup's "rate now".
TEST_F(AutoplayScreensTest, AnswersThePromptThatComesWithAnAdvertAfterAWin) {
    engine::LocalAds ads(world);
    run->ads = &ads;
    store.setInt(Util::NUMOFLEVELPLAYED, 30);
    store.setInt(CanvasManager::GAMEOVER_COUNT, 5);
    Open();
    Autoplay player(world);
    ASSERT_GT(PlayFrames(player, 60 * 60, [&] { return trace.count("level_won") > 0; }), 0);
    ASSERT_GT(PlayFrames(player, 600, [&] { return trace.count("rate_prompt_opened") > 0; }), 0);
    EXPECT_EQ(trace.count("interstitial_shown"), 1);
    ASSERT_GT(PlayFrames(player, 60 * 60, [&] { return trace.count("rate_choice") > 0; }), 0);
    EXPECT_EQ(trace.count("url_opened"), 0);
    EXPECT_EQ(store.getInt(Util::NUMOFLEVELPLAYED), 0);
    // Play goes on: the next level's first square falls.
    const int slashed = trace.count("square_slashed");
    EXPECT_GT(PlayFrames(player, 60 * 60, [&] { return trace.count("square_slashed") > slashed; }), 0);
}

}  // namespace
