// One simulated frame of an attempt in play, without drawing: input, the physics steps due, every
// hook, routine and tween of the real game scene. Levels 12 and 34 have 22 and 44 squares. The
// runner laps on the floor (no touch), so the attempt stays in play for as long as the benchmark
// runs. budget_pct is the time of one frame in per cent of the 16.67 ms a frame may take at 60 Hz.
#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/programs/PlayedScene.h"

namespace {

constexpr std::uint64_t kSeed = 20240607;

void BM_Frame(benchmark::State& state, int level) {
    played::PlayedScene scene(level, kSeed, false);
    if (!scene.untilInPlay()) {
        state.SkipWithError("no attempt in play");
        return;
    }
    for (int i = 0; i < 120; ++i) scene.worldFrame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) scene.worldFrame();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!scene.events().inPlay) state.SkipWithError("the attempt ended while it was measured");
    state.counters["budget_pct"] = 100 * seconds / static_cast<double>(state.iterations()) * 60;
    state.counters["at_most_budget_pct"] = 0.1;
}

BENCHMARK_CAPTURE(BM_Frame, level_12, 12)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Frame, level_34, 34)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
