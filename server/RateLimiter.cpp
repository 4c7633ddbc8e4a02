#include "server/RateLimiter.h"

#include <algorithm>

namespace board {
namespace {

// Above this many keys, full buckets (keys quiet for a whole period) are dropped, at most once a
// period: they would be made again exactly as they are.
constexpr std::size_t pruneAbove = 4096;

}  // namespace

RateLimiter::RateLimiter(int limit, double periodSeconds)
    : limit_(limit), period_(periodSeconds), perSecond_(limit / periodSeconds) {}

double RateLimiter::refilled(const Bucket& bucket, double now) const {
    return std::min<double>(limit_, bucket.tokens + (now - bucket.updated) * perSecond_);
}

bool RateLimiter::allow(const std::string& key, double now) {
    if (limit_ <= 0) return true;
    std::lock_guard lock(mutex_);
    if (buckets_.size() > pruneAbove && now - pruned_ >= period_) {
        pruned_ = now;
        std::erase_if(buckets_, [&](const auto& entry) { return refilled(entry.second, now) >= limit_; });
    }
    auto [it, added] = buckets_.try_emplace(key, Bucket{static_cast<double>(limit_), now});
    Bucket& bucket = it->second;
    bucket.tokens = refilled(bucket, now);
    bucket.updated = now;
    if (bucket.tokens < 1 - 1e-9) return false;  // times in floating seconds add up inexactly
    bucket.tokens -= 1;
    return true;
}

}  // namespace board
