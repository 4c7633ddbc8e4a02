#pragma once
// What the game needs of an advertising layer: two kinds of advert, each asked whether it is
// ready before it is shown. Results arrive on the main thread.
#include <functional>

namespace engine {

class Ads {
public:
    virtual ~Ads() = default;
    virtual bool isReadyInterstitial() = 0;
    virtual void showInterstitial() = 0;
    virtual bool isReadyRewardedVideo() = 0;
    /// done(true) when the player watched the video to its reward.
    virtual void showRewardedVideo(std::function<void(bool rewarded)> done) = 0;
};

/// No advert is ever ready.
class NoAds final : public Ads {
public:
    bool isReadyInterstitial() override { return false; }
    void showInterstitial() override {}
    bool isReadyRewardedVideo() override { return false; }
    void showRewardedVideo(std::function<void(bool)> done) override {
        if (done) done(false);
    }
};

}  // namespace engine
