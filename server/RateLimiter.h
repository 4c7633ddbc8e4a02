#pragma once
// A token bucket per key (a player, an address): `limit` requests per `period` seconds, with a
// burst of `limit`. Time is passed in, in seconds of a steady clock, so tests step it by hand.
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

class RateLimiter {
public:
    /// A limit of 0 lets everything through.
    RateLimiter(int limit, double periodSeconds);

    /// Whether one more request of `key` at `now` is within the limit; a request let through uses
    /// up one token, a refused one nothing.
    bool allow(const std::string& key, double now);

private:
    struct Bucket {
        double tokens;
        double updated;
    };
    double refilled(const Bucket& bucket, double now) const;

    int limit_;
    double period_;
    double perSecond_;
    double pruned_ = 0;  // when full buckets were last dropped
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace board
