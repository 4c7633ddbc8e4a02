#pragma once
// A social interface that lives on this machine.
//
// - Sign-in succeeds on a later frame: the answer waits for the next pump(), which the app calls
//   once per frame after the frame.
// - Reported scores are kept as the best score per board, with the time it was reached, in the
//   progress store when one is given (else in a store of its own, in memory):
//   "__LOCAL_BEST/<board>" (integer, the score clamped to 32 bits), "__LOCAL_BEST_AT/<board>"
//   (text, UTC, "2025-01-31 17:04:05") and
//   "__LOCAL_BOARDS" (text, the boards in the order first reported, one per line). A report that
//   does not beat the best changes nothing. Each report is traced as "leaderboard_reported" with
//   its "score" in the attached world.
// - The leaderboard view is an overlay in the attached world: a card listing, for every board,
//   "Best level: N" (this game reports levels as scores) and when it was reached, as a friendly
//   date on the clock's UTC calendar ("today", "yesterday", "3 days ago", or "31 Jan 2025" from
//   a week back); a click anywhere or the back key (Escape) closes it. Without an attached world it is
//   only counted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/platform/Social.h"
#include "engine/storage/MemoryStore.h"

namespace engine {

class GameObject;
class KeyValueStore;
class World;

class LocalSocial : public Social {
public:
    /// Seconds since 1970-01-01 UTC; the system clock when none is given.
    using Clock = std::function<std::int64_t()>;
    static constexpr int kOverlaySortingOrder = 900;

    LocalSocial() = default;
    LocalSocial(const LocalSocial&) = delete;  // store_ may point at its own memory_
    LocalSocial& operator=(const LocalSocial&) = delete;
    /// Keeps the best scores in store, which must outlive this object.
    explicit LocalSocial(KeyValueStore* store, Clock clock = {});

    void attach(World* world) override;

    void authenticate(std::function<void(bool)> done) override;
    bool isAuthenticated() const override { return authenticated_; }
    void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override;
    void showLeaderboard() override;
    void pump() override;

    /// 0 when nothing was reported to the board.
    std::int64_t bestScore(const std::string& board) const;
    /// When the best score was reached, as stored; empty when nothing was reported.
    std::string bestTime(const std::string& board) const;
    /// Every board reported to, in the order first reported.
    std::vector<std::string> boards() const;
    int authenticationRequests() const { return authRequests_; }
    int leaderboardShown() const { return leaderboardShown_; }
    /// The overlay is up.
    bool overlayUp() const;
    /// How long ago a stored "YYYY-MM-DD ..." stamp was, by UTC calendar days at nowSeconds (see
    /// above); a stamp that does not parse comes back as it is.
    static std::string friendlyDate(const std::string& stamp, std::int64_t nowSeconds);

private:
    std::int64_t nowSeconds() const;
    std::string now() const;

    MemoryStore memory_;  // without a store given
    KeyValueStore* store_ = &memory_;
    Clock clock_;
    World* world_ = nullptr;
    bool authenticated_ = false;
    int authRequests_ = 0;
    int leaderboardShown_ = 0;
    std::vector<std::function<void()>> pending_;
    Ref<GameObject> overlay_;
};

}  // namespace engine
