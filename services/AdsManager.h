#pragma once
// The one advertising layer of the game, reached class-wide: the run's (RunContext). With none
// given (tests, tools, --no-ads) no advert is ever ready.
#include "engine/platform/Ads.h"

class AdsManager {
public:
    AdsManager() = delete;
    static engine::Ads& Instance();
};
