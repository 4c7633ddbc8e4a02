#pragma once
// The real game scene on the simulated clock, set up the way a headless run sets it up (phone
// touch path, the 1080 x 1920 screen, fixed seeds) but with an in-memory store and no adverts,
// for the programs that measure it: the allocation count, the soak and the benchmarks. The
// built-in player can play it; the events it cares about are counted as they come.
//
// One PlayedScene at a time: it installs the run's context for its lifetime.
#include <cstdint>
#include <optional>
#include <string_view>

#include "app/Autoplay.h"
#include "content/GameScene.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Ads.h"
#include "engine/storage/MemoryStore.h"
#include "game/GameManager.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "input/InputTouch.h"
#include "services/AdsManager.h"
#include "services/RunContext.h"

namespace played {

/// Counts of the game's events; `inPlay` from play_started to the attempt's end.
class EventCounts final : public engine::TraceSink {
public:
    long attemptsStarted = 0;  // play_started
    long attemptsEnded = 0;    // game_over + level_won
    long failures = 0, wins = 0, slashes = 0;
    long long level = 0;  // of the last level_started
    bool inPlay = false;

    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override {
        if (name == "play_started") {
            ++attemptsStarted;
            inPlay = true;
        } else if (name == "game_over" || name == "level_won") {
            ++attemptsEnded;
            ++(name == "game_over" ? failures : wins);
            inPlay = false;
        } else if (name == "square_slashed") {
            ++slashes;
        } else if (name == "level_started") {
            for (const auto& f : fields)
                if (f.key == "level") level = f.integer;
        }
    }
};

class PlayedScene {
public:
    static constexpr double kFrame = 1.0 / 60;

    /// The game scene loaded at `level`; the built-in player joins when `autoplay` is set.
    PlayedScene(int level, std::uint64_t seed, bool autoplay) {
        run_->shuffleSeed = seed;
        world_.random().setSeed(seed + 1);
        world_.input().setMobilePlatform(true);
        world_.input().setScreenSize(1080, 1920);
        world_.setTraceSink(&events_);
        RegisterScenes(world_);
        if (autoplay) autoplay_.emplace(world_);
        Util::SetLastLevelPlayed(level);
        world_.loadScene("Game");
    }
    ~PlayedScene() {
        world_.quit();
        world_.setTraceSink(nullptr);
    }
    PlayedScene(const PlayedScene&) = delete;
    PlayedScene& operator=(const PlayedScene&) = delete;

    /// The built-in player's turn (when it plays), then one frame of 1/60 s, as the run loop does.
    void playerTurn() {
        if (autoplay_) autoplay_->beforeFrame(world_.time().realTime() + kFrame);
    }
    void worldFrame() {
        world_.frame(kFrame);
        world_.input().endFrame();
    }
    void frame() {
        playerTurn();
        worldFrame();
    }
    /// Frames until an attempt is in play; false when none starts within `limit` frames.
    bool untilInPlay(int limit = 600) {
        for (int i = 0; i < limit && !events_.inPlay; ++i) frame();
        return events_.inPlay;
    }

    engine::World& world() { return world_; }
    RunContext& context() { return run_.context(); }
    const EventCounts& events() const { return events_; }
    PoolSystem* pool() { return world_.findObjectOfType<PoolSystem>(); }

private:
    RunScope run_;  // in memory, no adverts
    EventCounts events_;
    engine::World world_;  // declared last: goes before the store and the sink it uses
    std::optional<Autoplay> autoplay_;
};

}  // namespace played
