#pragma once
// The game screen: which level is played and when. It starts the last level played 0.1 s after
// the scene opens, the next level after a win and the same level again after a failure; around
// each end of an attempt it runs the interstitial cadence and, after a failure, the rewarded-video
// unlock offer. It keeps the level label and the previous and next level buttons up to date, and
// wires the menu (SetButtons): level buttons, unlock, the folding settings column, links, sound.
//
// Progress is written when a level starts, not when it ends: a level counts as reached at once.
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "services/SceneHelper.h"

namespace engine {
class AudioSource;
class Button;
class GridLayoutGroup;
class Text;
}  // namespace engine

class CanvasManager : public SceneHelper {
public:
    /// Ends of attempts counted before an interstitial may follow.
    int numberOfPlayToShowInterstitial = 5;
    // Set by the scene.
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Button> buttonNextLevel;
    engine::Ref<engine::Button> buttonLastLevel;
    engine::Ref<engine::Button> buttonSetting;
    engine::Ref<engine::Button> buttonUnlock;
    engine::Ref<engine::Button> buttonLike;
    engine::Ref<engine::Button> buttonLeaderboard;
    engine::Ref<engine::Button> buttonRate;
    engine::Ref<engine::Button> buttonShare;
    engine::Ref<engine::Button> buttonMoreGames;
    /// Child 0 is the look for sound on, child 1 for sound off.
    engine::Ref<engine::Button> buttonSound;

    // Web addresses of the menu's links (settings of this screen; defaults in services/Links.h).
    std::string likePageAppLink;  // empty in the shipped settings
    std::string facebookHomePage;
    std::string publisherWebSite;

    /// Counter of ends of attempts since the last interstitial, in the key-value store.
    static inline const std::string GAMEOVER_COUNT = "GAMEOVER_COUNT";

    /// Reports level, shows "Level N / 999", stores it as last played (and highest when higher),
    /// refreshes the level buttons and sets up the attempt.
    CanvasManager();

    void PlayLevel(int level);
    /// lastLevel + 1, without an upper bound (a level above 999 leads to the menu).
    void PlayNextLevel();
    /// The level below the last one played, at least 1.
    void OnClickedButtonPreviousLevel();
    void OnClickedButtonNextLevel();
    /// Brings the camera back to the screen's axis over 0.3 s (game time), then PlayLevel(level).
    void ReplayCurrentLevel(int level);
    /// End of a failed attempt: rate check, advert cadence, unlock offer, the same level again.
    void AnimationCameraGameOver(engine::Vec3 impactPosition);
    /// End of a won attempt: failure streak cleared, rate check, advert cadence, unlock offer
    /// withdrawn, the next level.
    void AnimationCameraSuccess();
    /// Previous level offered past level 1; next level offered below the highest level started.
    void ButtonLogic();
    /// Opaque and interactable, or transparent and not; scale (0.7, 0.7, 1) either way.
    void SetButtonActive(engine::Button* b, bool isActive);
    /// Counts one end of an attempt; past numberOfPlayToShowInterstitial a ready interstitial
    /// is shown and the count starts again.
    void ShowAds();
    /// With a rewarded video ready: pops the unlock button in, or pulses it when already shown.
    void ShowButtonUnlock();
    /// The unlock button's action: a rewarded video watched to its end starts the next level.
    void ShowRewardedVideoGameOver();
    void ReportScoreToLeaderboard(int p);
    void OnClickedOpenLeaderboard();
    /// Wires the menu once, at creation: see the actions in CanvasManager.cpp.
    void SetButtons();
    /// The sound switch: music, stored setting and the sound button's look.
    void TurnSound();

    /// The music's source: the first audio source on the main camera's object or below it,
    /// looked up again once the remembered one is gone.
    engine::AudioSource* music();
    int maxLevel();
    int lastLevel();

    void onCreate() override;
    void onStart() override;

private:
    engine::Routine PlayLastLevelSoon();
    void OnClickedPrevious();
    void OnClickedNext();
    void OnClickedSetting();
    void OnClickedUnlock();
    void OnClickedLike();
    void OnClickedRate();
    void OnClickedMoreGames();
    void CheckRatePrompt();
    void OpenUrl(const std::string& url);

    engine::Ref<engine::AudioSource> _music;
    /// The settings column's grid: its vertical spacing is the column's state, -43 closed, 10 open.
    engine::Ref<engine::GridLayoutGroup> settingsGrid_;
};
