/*
 * Hands out the current run's advertising layer, looked up at each call.
 */
#include "services/AdsManager.h"

#include "services/RunContext.h"

engine::Ads& AdsManager::Instance() { return RunContext::Current().adsInUse(); }
