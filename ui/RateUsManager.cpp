#include "ui/RateUsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/BackButton.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiTweens.h"
#include "game/Counters.h"
#include "game/Util.h"
#include "input/InputTouch.h"
#include "services/Links.h"

namespace {
constexpr float kFadeSeconds = 1;  // real time: the game's clock stands still meanwhile
}  // namespace

RateUsManager::RateUsManager() : iOSURL(Links::AppleStorePage), ANDROIDURL(Links::RateLink) {}

void RateUsManager::onCreate() {
    // While the popup is up the back key (Escape) answers "later", as the back key closes the
    // other overlays, instead of ending the game.
    if (btnLater && !btnLater->gameObject().getComponent<engine::BackButton>())
        btnLater->gameObject().addComponent<engine::BackButton>();
    if (!popupCanvasGroup) return;
    popupCanvasGroup->alpha = 0;
    popupCanvasGroup->gameObject().setActive(false);
}

void RateUsManager::CheckIfPromptRateDialogue() {
    engine::KeyValueStore& store = Util::Store();
    const int n = store.getInt(Util::NUMOFLEVELPLAYED, 0);
    if (n == -1) return;
    const int next = NextCount(n);
    if (next > NumberOfLevelPlayedToShowRateUs)
        PromptPopup();
    else
        Util::SetNumberOfLevelPLayed(next);
    store.save();
}

void RateUsManager::PromptPopup() {
    world().trace("rate_prompt_opened");
    world().time().setTimeScale(0);
    SetBlockInput(true);
    if (!popupCanvasGroup) return;
    popupCanvasGroup->alpha = 0;
    popupCanvasGroup->gameObject().setActive(true);
    const engine::Ref<RateUsManager> self(this);
    engine::fadeAlpha(*popupCanvasGroup, 1, kFadeSeconds).setRealTime().onComplete([self] {
        if (!self) return;
        self->world().time().setTimeScale(0);
        self->AddButtonListeners();
        self->world().trace("rate_prompt_ready");  // from now on its buttons act
    });
}

// The listeners stay attached during the fade: a second press runs its choice again.
void RateUsManager::HidePopup() {
    world().time().setTimeScale(0);
    if (!popupCanvasGroup) return;
    popupCanvasGroup->alpha = 1;
    popupCanvasGroup->gameObject().setActive(true);
    const engine::Ref<RateUsManager> self(this);
    engine::fadeAlpha(*popupCanvasGroup, 0, kFadeSeconds).setRealTime().onComplete([self] {
        if (!self) return;
        self->world().time().setTimeScale(1);
        if (self->popupCanvasGroup) self->popupCanvasGroup->gameObject().setActive(false);
        self->RemoveButtonListener();
        self->SetBlockInput(false);
    });
}

void RateUsManager::OnClickedYes() {
    world().trace("rate_choice", {{"choice", "yes"}});
    Links::Open(world(), ANDROIDURL);
    Util::Store().setInt(Util::NUMOFLEVELPLAYED, -1);
    Util::Store().save();
    HidePopup();
}

void RateUsManager::OnClickedLater() {
    world().trace("rate_choice", {{"choice", "later"}});
    Util::SetNumberOfLevelPLayed(0);
    HidePopup();
}

void RateUsManager::OnClickedNever() {
    world().trace("rate_choice", {{"choice", "never"}});
    Util::SetNumberOfLevelPLayed(-1);
    HidePopup();
}

void RateUsManager::AddButtonListeners() {
    InstallGates();
    attached_ = true;
}

void RateUsManager::RemoveButtonListener() { attached_ = false; }

// Each button gets one listener for good, which passes a click on only while the choices are
// attached: attaching and detaching then leave every other listener of the buttons alone.
void RateUsManager::InstallGates() {
    if (gatesInstalled_) return;
    gatesInstalled_ = true;
    const engine::Ref<RateUsManager> self(this);
    auto gate = [self](void (RateUsManager::*choice)()) {
        return [self, choice] {
            if (self && self->attached_) (self.get()->*choice)();
        };
    };
    if (btnYes) btnYes->onClick.addListener(gate(&RateUsManager::OnClickedYes));
    if (btnLater) btnLater->onClick.addListener(gate(&RateUsManager::OnClickedLater));
    if (btnNever) btnNever->onClick.addListener(gate(&RateUsManager::OnClickedNever));
}

void RateUsManager::SetBlockInput(bool block) {
    if (InputTouch* input = world().findObjectOfType<InputTouch>()) input->BLOCK_INPUT = block;
}
