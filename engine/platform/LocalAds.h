#pragma once
// An advertising layer that lives on this machine and says so: no network, no real advert.
//
// - An interstitial is a full-screen card that counts down interstitialSeconds (3 s) of real
//   time in whole seconds and then closes by itself; its close button closes it at once.
// - A rewarded video is a card with a countdown of rewardedSeconds (5 s): when it runs out the
//   card closes and the callback gets true; its skip button closes it with false.
// - Escape (the back key) does what the card's button does.
// - Each kind is ready again readyDelaySeconds (1 s of real time) after its previous card closed,
//   and not while its own card is up; both are ready from the start.
// - Game time stands still while a card is up: the card sets the time scale to 0 and keeps it
//   there, and when it closes puts back the last value anyone else asked for meanwhile, 0 as much
//   as 1 (or the one it found). The card holds it from the frame after it opened: a set-up in that same frame
//   (a win starts the next level at once, and every set-up asks for time scale 1) gets that one
//   frame of game time.
// - Traces "interstitial_shown" when an interstitial card opens and "rewarded_shown" with
//   "reward" (true or false) when a rewarded card closes.
//
// The cards are UI objects of the current scene on a canvas of sorting order kCardSortingOrder
// that takes every press. Each kind's card is built the first time it shows in a scene and only
// hidden when it closes, to show again. A scene load removes a card; a rewarded card removed that
// way calls back false. The callback runs on the main thread, inside a frame.
#include <functional>
#include <memory>

#include "engine/core/Handle.h"
#include "engine/platform/Ads.h"

namespace engine {

class Button;
class World;

class LocalAds final : public Ads {
public:
    static constexpr int kCardSortingOrder = 1000;

    struct Timings {
        double interstitialSeconds = 3;
        double rewardedSeconds = 5;
        double readyDelaySeconds = 1;
    };

    /// The cards are built in world, which must outlive their showing (not the LocalAds).
    explicit LocalAds(World& world);
    LocalAds(World& world, Timings timings);
    ~LocalAds() override;

    bool isReadyInterstitial() override;
    void showInterstitial() override;
    bool isReadyRewardedVideo() override;
    void showRewardedVideo(std::function<void(bool rewarded)> done) override;

    /// A card is up.
    bool cardUp() const;
    /// The close or skip button of the newest card up, or nullptr.
    Button* cardButton() const;
    /// The same for whoever only sees the scene (the built-in player): the button of the newest
    /// stand-in card in world, from any LocalAds, or nullptr.
    static Button* cardButtonIn(const World& world);

    struct State;

private:
    World& world_;
    Timings timings_;
    std::shared_ptr<State> state_;
};

}  // namespace engine
