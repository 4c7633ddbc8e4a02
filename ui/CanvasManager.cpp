#include "ui/CanvasManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Ads.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Counters.h"
#include "game/GameManager.h"
#include "game/Util.h"
#include "services/AdsManager.h"
#include "services/Links.h"
#include "ui/RateUsManager.h"
#include "social/LeaderboardManager.h"

namespace {

// Vertical spacing of the settings column when closed (cells folded behind the button) and open.
constexpr float kColumnClosed = -43;
constexpr float kColumnOpen = 10;

void showSoundLook(engine::Button& sound, bool on) {
    engine::Transform& t = sound.transform();
    if (t.childCount() > 0) t.child(0)->gameObject().setActive(on);
    if (t.childCount() > 1) t.child(1)->gameObject().setActive(!on);
}

// The grid on this object or, failing that, on its nearest ancestor.
engine::GridLayoutGroup* gridInParents(engine::Transform* t) {
    for (; t; t = t->parent())
        if (auto* grid = t->gameObject().getComponent<engine::GridLayoutGroup>()) return grid;
    return nullptr;
}

}  // namespace

CanvasManager::CanvasManager()
    : likePageAppLink(Links::LikePageAppLink),
      facebookHomePage(Links::FacebookHomePage),
      publisherWebSite(Links::PublisherWebSite) {}

// --- hooks --------------------------------------------------------------------------------------

void CanvasManager::onCreate() {
    world().tweens().init();
    SetButtons();
    ButtonLogic();
}

void CanvasManager::onStart() { startRoutine(PlayLastLevelSoon()); }

engine::Routine CanvasManager::PlayLastLevelSoon() {
    co_await engine::waitSeconds(0.1f);
    PlayLevel(lastLevel());
}

// --- properties ---------------------------------------------------------------------------------

engine::AudioSource* CanvasManager::music() {
    if (_music) return _music.get();
    if (engine::Camera* camera = world().mainCamera())
        _music = camera->gameObject().getComponentInChildren<engine::AudioSource>();
    return _music.get();
}

int CanvasManager::maxLevel() { return Util::GetMaxLevelUnlock(); }

int CanvasManager::lastLevel() { return Util::GetLastLevelPlayed(); }

// --- level flow ---------------------------------------------------------------------------------

// The end of an attempt and the start of the next write a handful of keys in one go: as one
// batch they reach the disk in one commit.
void CanvasManager::PlayLevel(int level) {
    const engine::StoreBatch batch(Util::Store());
    ReportScoreToLeaderboard(level);
    if (levelText) levelText->text = "Level " + std::to_string(level) + " / 999";
    if (level > maxLevel()) Util::SetMaxLevelUnlock(level);
    Util::SetLastLevelPlayed(level);
    ButtonLogic();
    gameManager()->CreateGame(level);
}

void CanvasManager::PlayNextLevel() { PlayLevel(lastLevel() + 1); }

void CanvasManager::OnClickedButtonPreviousLevel() {
    int p = lastLevel() - 1;
    if (p < 1) p = 1;
    PlayLevel(p);
}

void CanvasManager::OnClickedButtonNextLevel() { PlayNextLevel(); }

// The failure zoom left the camera on the runner. Game time: it waits while the rate prompt has
// stopped the clock.
void CanvasManager::ReplayCurrentLevel(int level) {
    engine::Transform& camera = world().mainCamera()->transform();
    engine::move(camera, {0, camera.position().y, -10}, 0.3f).onComplete([this, level] { PlayLevel(level); });
}

void CanvasManager::AnimationCameraGameOver(engine::Vec3 /*impactPosition*/) {
    const engine::StoreBatch batch(Util::Store());
    CheckRatePrompt();
    ShowAds();
    ShowButtonUnlock();
    ReplayCurrentLevel(lastLevel());
}

void CanvasManager::AnimationCameraSuccess() {
    const engine::StoreBatch batch(Util::Store());
    Util::SetCountGameOver(0);
    CheckRatePrompt();
    ShowAds();
    if (buttonUnlock) engine::scaleTo(buttonUnlock->transform(), {0, 0, 0}, 0.3f);
    PlayNextLevel();
}

void CanvasManager::ButtonLogic() {
    SetButtonActive(buttonLastLevel.get(), Util::ActivateButtonLast());
    SetButtonActive(buttonNextLevel.get(), Util::ActivateButtonNext());
}

void CanvasManager::SetButtonActive(engine::Button* b, bool isActive) {
    if (!b) return;
    if (engine::Image* image = b->targetGraphic()) image->color = image->color.withAlpha(isActive ? 1.0f : 0.0f);
    b->interactable = isActive;
    // Also undoes what is left of a press's shrink tween.
    b->transform().setLocalScale({0.7f, 0.7f, 1});
}

// Every end of an attempt counts; the counter goes on growing while no interstitial is ready.
void CanvasManager::ShowAds() {
    engine::KeyValueStore& store = Util::Store();
    const int count = NextCount(store.getInt(GAMEOVER_COUNT, 0));
    store.setInt(GAMEOVER_COUNT, count);
    store.save();
    if (count > numberOfPlayToShowInterstitial) {
        engine::Ads& ads = AdsManager::Instance();
        if (ads.isReadyInterstitial()) {
            store.setInt(GAMEOVER_COUNT, 0);
            ads.showInterstitial();
        }
    }
    store.save();
}

void CanvasManager::ShowButtonUnlock() {
    engine::Log& log = world().log();
    log.info("ShowButtonUnlock");
    if (!AdsManager::Instance().isReadyRewardedVideo()) {
        log.info("ShowButtonUnlock - IsReadyRewardedVideo = false");
        return;
    }
    log.info("ShowButtonUnlock - IsReadyRewardedVideo = true");
    world().trace("unlock_offered");
    if (!buttonUnlock) return;
    engine::Transform& t = buttonUnlock->transform();
    if (t.localScale().x == 1)
        // Three pulses to 1.5 and back, 1.8 s, ending at 1.
        engine::scaleTo(t, {1.5f, 1.5f, 1.5f}, 0.3f).setLoops(6, engine::LoopMode::Yoyo);
    else
        // Hidden, or caught half-way through its pop-in.
        engine::scaleTo(t, {1, 1, 1}, 0.3f);
}

// The attempt's flags are left to the set-up the reward starts: cleared before the video, a
// skipped one would leave a failure still running with presses and squares live again.
void CanvasManager::ShowRewardedVideoGameOver() {
    engine::Ads& ads = AdsManager::Instance();
    if (!ads.isReadyRewardedVideo()) return;
    const engine::Ref<CanvasManager> self(this);
    ads.showRewardedVideo([self](bool rewarded) {
        if (rewarded && self) self->PlayNextLevel();
    });
}

void CanvasManager::ReportScoreToLeaderboard(int p) { LeaderboardManager::ReportScore(p); }

void CanvasManager::OnClickedOpenLeaderboard() { LeaderboardManager::ShowLeaderboardUI(); }

// --- the menu -----------------------------------------------------------------------------------

void CanvasManager::SetButtons() {
    if (buttonLastLevel) buttonLastLevel->onClick.addListener([this] { OnClickedPrevious(); });
    if (buttonNextLevel) buttonNextLevel->onClick.addListener([this] { OnClickedNext(); });

    if (buttonSetting) {
        // The first child of the settings column draws on top: 10, then 9, ...
        if (engine::Transform* column = buttonSetting->transform().parent())
            for (engine::Transform* child : column->children())
                if (auto* canvas = child->gameObject().getComponent<engine::Canvas>())
                    canvas->sortingOrder = 10 - child->siblingIndex();
        settingsGrid_ = gridInParents(&buttonSetting->transform());
        if (settingsGrid_) settingsGrid_->spacing = {0, kColumnClosed};
        buttonSetting->onClick.addListener([this] { OnClickedSetting(); });
    }

    if (buttonUnlock) {
        buttonUnlock->onClick.addListener([this] { OnClickedUnlock(); });
        buttonUnlock->transform().setLocalScale({0, 0, 0});
    }
    if (buttonLike) buttonLike->onClick.addListener([this] { OnClickedLike(); });
    if (buttonLeaderboard) buttonLeaderboard->onClick.addListener([this] { OnClickedOpenLeaderboard(); });
    if (buttonRate) buttonRate->onClick.addListener([this] { OnClickedRate(); });
    if (buttonShare) buttonShare->onClick.addListener([this] { OnClickedRate(); });
    if (buttonMoreGames) buttonMoreGames->onClick.addListener([this] { OnClickedMoreGames(); });

    const bool soundOn = Util::SoundIsOn();
    if (engine::AudioSource* source = music()) {
        if (soundOn)
            source->play();
        else
            source->stop();
    }
    if (buttonSound) {
        showSoundLook(*buttonSound, soundOn);
        buttonSound->onClick.addListener([this] { TurnSound(); });
    }
}

void CanvasManager::TurnSound() {
    engine::AudioSource* source = music();
    if (Util::SoundIsOn()) {
        if (source) source->stop();
        Util::SetSoundOff();
        if (buttonSound) showSoundLook(*buttonSound, false);
    } else {
        if (source) source->play();
        Util::SetSoundOn();
        if (buttonSound) showSoundLook(*buttonSound, true);
    }
    Util::Store().save();
    world().trace("sound", {{"on", Util::SoundIsOn()}});
}

// The unlock offer is withdrawn and the failure streak cleared before the level below starts.
void CanvasManager::OnClickedPrevious() {
    if (buttonUnlock) {
        world().tweens().killTarget(&buttonUnlock->transform());
        engine::scaleTo(buttonUnlock->transform(), {0, 0, 0}, 0.3f);
    }
    Util::SetCountGameOver(0);
    ButtonLogic();
    OnClickedButtonPreviousLevel();
    ButtonLogic();
}

// The button shrinks away over 0.3 s (the ButtonLogic calls here run before the tween starts and
// do not stop it) and comes back at 0.7 with the ButtonLogic that follows the new ring's growth.
// The unlock offer stays.
void CanvasManager::OnClickedNext() {
    engine::Transform& self = buttonNextLevel->transform();
    world().tweens().killTarget(&self);
    engine::scaleTo(self, {0, 0, 0}, 0.3f);
    Util::SetCountGameOver(0);
    ButtonLogic();
    PlayNextLevel();
    ButtonLogic();
}

// Opening or closing takes 1 s, during which the settings button ignores clicks.
void CanvasManager::OnClickedSetting() {
    buttonSetting->setEnabled(false);
    const float y = settingsGrid_ ? settingsGrid_->spacing.y : kColumnClosed;
    const bool closed = y == kColumnClosed;
    world().trace("settings_toggled", {{"open", closed}});
    engine::rotate(buttonSetting->transform(), {0, 0, closed ? 360.0f : -360.0f}, 1.0f,
                   engine::RotateMode::FastBeyond360);
    const engine::Ref<engine::GridLayoutGroup> grid = settingsGrid_;
    const engine::Ref<engine::Button> button = buttonSetting;
    world()
        .tweens()
        .number(life(), closed ? kColumnClosed : kColumnOpen, closed ? kColumnOpen : kColumnClosed, 1.0f,
                [grid](float value) {
                    if (grid) grid->spacing = {0, value};
                })
        .onComplete([button] {
            if (button) button->setEnabled(true);
        });
}

// The offer shrinks away over whatever pulse or pop-in is still running, which would otherwise
// win and leave it on screen to be pressed again; only the next failure shows it again.
void CanvasManager::OnClickedUnlock() {
    engine::Transform& offer = buttonUnlock->transform();
    world().tweens().killTarget(&offer);
    engine::scaleTo(offer, {0, 0, 0}, 0.3f);
    ShowRewardedVideoGameOver();
}

// The time read is the frame's, so the test always passes and the home page opens as well.
void CanvasManager::OnClickedLike() {
    const double t0 = world().time().timeSinceSceneLoad();
    OpenUrl(likePageAppLink);
    if (world().time().timeSinceSceneLoad() <= t0 + 1) OpenUrl(facebookHomePage);
}

void CanvasManager::OnClickedMoreGames() { OpenUrl(publisherWebSite); }

// The scene's rate prompt, found each time; without one rating and sharing only leave a line in
// the log, and the end of an attempt skips the prompt check.
void CanvasManager::OnClickedRate() {
    if (RateUsManager* rate = world().findObjectOfType<RateUsManager>())
        rate->OnClickedYes();
    else
        world().log().info("rate: no rate prompt in the scene");
}

void CanvasManager::CheckRatePrompt() {
    if (RateUsManager* rate = world().findObjectOfType<RateUsManager>()) rate->CheckIfPromptRateDialogue();
}

void CanvasManager::OpenUrl(const std::string& url) { Links::Open(world(), url); }
