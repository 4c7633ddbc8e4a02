#pragma once
// Everything the game reaches class-wide during one run: the progress store, the adverts, the
// leaderboard's social interface and log, the link opener, the dark-square shuffle seed and the
// touch event lists. Util, AdsManager, Links, LeaderboardManager, GameManager and InputTouch keep
// their class-wide names and read the context a RunScope has installed.
//
// Whatever is left empty has a plain stand-in: progress lives in memory for the run, no advert is
// ever ready, nobody signs in, links are only written to the log, and every shuffle is seeded
// from the clock. What is given must outlive the scope.
#include <cstdint>
#include <optional>

#include "engine/platform/Ads.h"
#include "engine/storage/MemoryStore.h"
#include "input/InputTouch.h"

namespace engine {
class Log;
class Social;
class UrlOpener;
}  // namespace engine

class RunContext {
public:
    engine::KeyValueStore* store = nullptr;
    engine::Ads* ads = nullptr;
    engine::Social* social = nullptr;
    /// Where the leaderboard writes its answers; none: they are dropped.
    engine::Log* log = nullptr;
    engine::UrlOpener* linkOpener = nullptr;
    /// Seed of the dark-square shuffle (--seed): read when a GameManager is created.
    std::optional<std::uint64_t> shuffleSeed;
    /// Shuffles seeded from the clock so far, to keep two within one clock tick apart.
    std::uint64_t clockShuffles = 0;
    /// The host makes the sounds after its first frame: until then a scene holds silent stand-ins
    /// (app::soundOrSilence).
    bool soundsLater = false;
    /// InputTouch's event lists: they outlive every scene load of the run.
    InputTouch::TouchEvent touchDown;
    InputTouch::TouchEvent touchUp;

    /// The given store, or the run's in-memory one.
    engine::KeyValueStore& storeInUse() { return store ? *store : memoryStore_; }
    /// The given adverts, or none ever ready.
    engine::Ads& adsInUse() { return ads ? *ads : noAds_; }

    /// The context installed on this thread. Without a RunScope this is a programming error: it says so on
    /// stderr and aborts.
    static RunContext& Current();

private:
    engine::MemoryStore memoryStore_;
    engine::NoAds noAds_;
};

/// Installs a fresh RunContext for its lifetime, for the thread that makes it (the game's objects of
/// a run are used on one thread). Only one may be installed at a time on a thread: a second scope
/// there while one is alive is a programming error and aborts; other threads may have their own.
class RunScope {
public:
    RunScope();
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

    RunContext& context() { return context_; }
    RunContext* operator->() { return &context_; }

private:
    RunContext context_;
};
