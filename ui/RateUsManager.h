#pragma once
// The rate-this-game prompt. Every end of an attempt counts under "NUMOFLEVELPLAYED"; once the
// count has passed NumberOfLevelPlayedToShowRateUs the game stops (time scale 0), touch input is
// blocked and the popup fades in over 1 s of real time. Only when the fade is over do its three
// buttons act: rate now (opens the rating link, never ask again), later (count from 0 again),
// never (never ask again). Each choice fades the popup out over 1 s of real time, then the game
// runs again and touch input is unblocked. While the popup is up the back key is "later".
//
// Stored count: -1 never ask again; 0 .. NumberOfLevelPlayedToShowRateUs counted so far. While the
// popup is up the count is not changed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

class RateUsManager : public engine::Component {
public:
    /// The popup opens when the stored count + 1 exceeds this.
    int NumberOfLevelPlayedToShowRateUs = 30;
    /// Rating link for Apple devices; nothing reads it.
    std::string iOSURL;
    /// The rating link that rate now opens.
    std::string ANDROIDURL;
    // Set by the scene.
    engine::Ref<engine::Button> btnYes;
    engine::Ref<engine::Button> btnLater;
    engine::Ref<engine::Button> btnNever;
    /// The popup: its alpha fades it, its object is shown and hidden.
    engine::Ref<engine::CanvasGroup> popupCanvasGroup;

    RateUsManager();

    /// At every end of an attempt: counts, and opens the popup when due.
    void CheckIfPromptRateDialogue();
    /// Rate now; also the menu's rate and share buttons, popup or not.
    void OnClickedYes();
    void OnClickedLater();
    void OnClickedNever();
    void PromptPopup();
    void HidePopup();
    /// Attaches the three choices to the three buttons (at the end of the opening fade).
    void AddButtonListeners();
    /// Detaches them again; detaching when not attached does nothing.
    void RemoveButtonListener();

    /// The choices are attached to the buttons (tests).
    bool listenersAttached() const { return attached_; }

    void onCreate() override;

private:
    void SetBlockInput(bool block);
    void InstallGates();

    bool attached_ = false;
    bool gatesInstalled_ = false;
};
