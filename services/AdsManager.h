#pragma once
// The one advertising layer of the game, reached class-wide. The app binds the platform's ads
// once at start-up; until then (tests, tools, desktop) no advert is ever ready.
#include "engine/platform/Ads.h"

class AdsManager {
public:
    AdsManager() = delete;
    /// Uses ads from now on; nullptr goes back to "no adverts". ads must outlive its binding.
    static void Bind(engine::Ads* ads);
    static engine::Ads& Instance();
};
