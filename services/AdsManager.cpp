#include "services/AdsManager.h"

namespace {
engine::NoAds noAds;
engine::Ads* bound = nullptr;
}  // namespace

void AdsManager::Bind(engine::Ads* ads) { bound = ads; }

engine::Ads& AdsManager::Instance() { return bound ? *bound : noAds; }
