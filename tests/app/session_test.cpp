#include "session/Session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/backend/headless/SimulatedClock.h"
#include "engine/core/World.h"
#include "engine/storage/MemoryStore.h"
#include "game/Util.h"

namespace {

/// The simulated clock for a given number of frames, noting what happens around each.
class CountedClock final : public engine::Host {
public:
    explicit CountedClock(int frames, std::vector<std::string>& steps) : left_(frames), steps_(steps) {}
    std::optional<double> beginFrame(engine::World& world) override {
        if (left_-- == 0) return std::nullopt;
        steps_.push_back("begin");
        return clock_.beginFrame(world);
    }
    void endFrame(engine::World& world) override {
        steps_.push_back("end");
        clock_.endFrame(world);
    }

private:
    engine::SimulatedClock clock_;
    int left_;
    std::vector<std::string>& steps_;
};

class EventNames final : public engine::TraceSink {
public:
    std::vector<std::string> names;
    void event(std::string_view name, std::initializer_list<engine::TraceField>) override { names.emplace_back(name); }
};

// A session on a host: the game screen opens, starts the stored level, and each frame runs the
// host's input, the players, the world and the host's drawing in that order until the host stops.
TEST(Session, RunsTheGameScreenFrameByFrameOnAHost) {
    engine::MemoryStore store;
    store.setInt(Util::LAST_LEVEL_PLAYED, 4);
    EventNames events;
    std::vector<std::string> steps;
    {
        Session session({&store, false, 3, {}, &events});
        session.beforeFrame = [&](double frameEnd) {
            steps.push_back("before");
            EXPECT_DOUBLE_EQ(frameEnd, session.world().time().realTime() + engine::SimulatedClock::kFrame);
        };
        session.afterFrame = [&] { steps.push_back("after"); };
        session.start();
        CountedClock host(30, steps);
        int frames = 0;
        while (session.frame(host)) ++frames;
        EXPECT_EQ(frames, 30);
        EXPECT_EQ(session.world().time().frameCount(), 30);
    }
    ASSERT_GE(events.names.size(), 2u);
    EXPECT_EQ(events.names[0], "scene_loaded");
    EXPECT_EQ(events.names[1], "level_started");
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 4),
              (std::vector<std::string>{"begin", "before", "after", "end"}));
    EXPECT_EQ(steps.size(), 30u * 4);
    // The run is over: another session starts from its own store.
    Session next({nullptr, false, 3, {}, nullptr});
    EXPECT_EQ(Util::GetLastLevelPlayed(), 1);
}

}  // namespace
