// The built-in player and the screens that stop play: it answers the rate popup with "later" once
// its buttons act, and closes an advert card that stays up, both by tapping the button.
#include <functional>

#include "app/Autoplay.h"
#include "engine/platform/LocalAds.h"
#include "tests/game_scene_fixture.h"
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
    AdsManager::Bind(&ads);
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

}  // namespace
