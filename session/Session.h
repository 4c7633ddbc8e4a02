#pragma once
// One session of the game, the same for every host (the window, the browser page, the headless
// clock, the off-screen picture): the run's context, the platform services (the social
// interface the host gives, else the local board LocalSocial; LocalAds or none) and the World, built in this order and torn down in
// the reverse one: the world's hooks may still write progress, and the advert cards live in the
// world. It registers the scenes; start() loads the first one; frame() runs one frame on a host.
//
// One frame, in this order:
//   1. host.beginFrame: the devices' input, and the frame's real duration (none: no next frame);
//   2. beforeFrame(frame end): what plays the game besides the player (script, built-in player);
//   3. world.frame(duration);
//   4. world.input().endFrame(), the leaderboard's answers, afterFrame();
//   5. host.endFrame: draw and present.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAds.h"
#include "engine/platform/LocalSocial.h"
#include "services/RunContext.h"

namespace engine {
class Host;
class KeyValueStore;
class Social;
class TraceSink;
}  // namespace engine

class Session {
public:
    struct Settings {
        /// The player's progress; it must outlive the session. None: progress lives in memory.
        engine::KeyValueStore* store = nullptr;
        /// The local advert stand-in shows its cards; false: no advert is ever ready.
        bool ads = true;
        /// Seeds the world's random numbers and the dark-square shuffle; none: a random seed,
        /// and every shuffle seeded from the clock.
        std::optional<std::uint64_t> seed;
        /// Where the world's log lines go.
        engine::Log::Sink log;
        /// The game's events, traced as they happen (the trace lines, the page's event list).
        engine::TraceSink* events = nullptr;
        /// The leaderboard's social interface, which must outlive the session; none: the local
        /// board (LocalSocial) on the run's store.
        engine::Social* social = nullptr;
    };

    explicit Session(Settings settings);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::World& world() { return world_; }
    RunContext& context() { return scope_.context(); }

    /// Loads the game screen.
    void start();
    /// One frame on host; false when the host has no next frame (nothing ran).
    bool frame(engine::Host& host);
    /// The end of the run: the world's quit hooks.
    void quit() { world_.quit(); }

    std::function<void(double frameEnd)> beforeFrame;
    std::function<void()> afterFrame;

private:
    RunScope scope_;
    engine::LocalSocial localSocial_;
    engine::Social* social_;
    std::optional<engine::LocalAds> ads_;
    engine::World world_;
};
