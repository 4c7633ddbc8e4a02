// N float tweens with an ease (OutQuad), all updated once per iteration: our TweenManager (through
// pointers, and through setters) against the same work done with tweeny, in the same binary so
// they are measured side by side. Each tween lasts far longer than the benchmark runs, so none
// ends while measured. ns_per_tween is the time of one update divided by N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"

#ifdef RIMWHIRL_HAS_TWEENY
#include <tweeny/tweeny.h>
#endif

namespace {

constexpr float kStep = 1.0f / 60;

/// Runs update() for every iteration of the state and records the time per tween in nanoseconds.
template <class Update>
void measure(benchmark::State& state, Update update) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) update();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double tweens = static_cast<double>(state.iterations()) * static_cast<double>(state.range(0));
    state.SetItemsProcessed(static_cast<std::int64_t>(tweens));
    state.counters["ns_per_tween"] = seconds * 1e9 / tweens;
}

/// Starts the tweens (they start at their first update), then measures one update of all of them
/// per iteration; `what` must all still be running at the end.
template <class Value>
void measureUpdates(benchmark::State& state, engine::TweenManager& tweens, const std::vector<Value>& values,
                    const char* what) {
    tweens.update(kStep, kStep);
    measure(state, [&] {
        tweens.update(kStep, kStep);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    });
    if (tweens.activeCount() != static_cast<int>(values.size()))
        state.SkipWithError((std::string(what) + " ended while measured").c_str());
}

/// Our manager, the float fields tweened through a pointer to them as the engine's own builders
/// do (a sprite's alpha, a camera's size), or through a getter and a setter as a transform's are.
void tweenUpdate(benchmark::State& state, bool setter) {
    const auto n = static_cast<std::size_t>(state.range(0));
    engine::Random random;
    engine::TweenManager tweens(random);
    tweens.init();
    std::vector<float> values(n, 0.0f);
    for (float& v : values) {
        float* p = &v;
        engine::TweenHandle h =
            setter ? tweens.toFloat(
                         p, engine::Life{}, [p] { return *p; }, [p](float x) { *p = x; }, 1.0f, 1e6f)
                   : tweens.toFloat(p, engine::Life{}, p, 1.0f, 1e6f);
        h.setEase(engine::Ease::OutQuad);
    }
    measureUpdates(state, tweens, values, "tweens");
}

void BM_TweenUpdate(benchmark::State& state) {
    tweenUpdate(state, false);
    state.counters["at_most_ns_per_tween"] = 20;  // and below BM_TweenyUpdate's beside it
}
BENCHMARK(BM_TweenUpdate)->Arg(1000)->Arg(10000)->UseRealTime();

void BM_TweenUpdateSetter(benchmark::State& state) { tweenUpdate(state, true); }
BENCHMARK(BM_TweenUpdateSetter)->Arg(1000)->Arg(10000)->UseRealTime();

/// Vec3 fields through a pointer (a transform's moves and scales go through a setter instead).
void BM_TweenUpdateVec3(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    engine::Random random;
    engine::TweenManager tweens(random);
    tweens.init();
    std::vector<engine::Vec3> values(n);
    for (engine::Vec3& v : values)
        tweens.toVec3(&v, engine::Life{}, &v, {1, 2, 3}, 1e6f).setEase(engine::Ease::OutQuad);
    measureUpdates(state, tweens, values, "tweens");
}
BENCHMARK(BM_TweenUpdateVec3)->Arg(1000)->Arg(10000)->UseRealTime();

/// Sequences of one float tween through a setter, the way the game turns its ring and its runner.
void BM_SequenceUpdate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    engine::Random random;
    engine::TweenManager tweens(random);
    tweens.init();
    std::vector<float> values(n, 0.0f);
    for (float& v : values) {
        float* p = &v;
        tweens.sequence()
            .append(tweens.toFloat(
                p, engine::Life{}, [p] { return *p; }, [p](float x) { *p = x; }, 360.0f, 1e6f))
            .setLoops(1, engine::LoopMode::Incremental);
    }
    measureUpdates(state, tweens, values, "sequences");
}
BENCHMARK(BM_SequenceUpdate)->Arg(1000)->Arg(10000)->UseRealTime();

#ifdef RIMWHIRL_HAS_TWEENY
void BM_TweenyUpdate(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<float> values(n, 0.0f);
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(n);
    // Milliseconds: 1e8 ms is over a day, like the 1e6 s above.
    for (std::size_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(100000000).via(tweeny::easing::quadraticOut));
    constexpr std::int32_t kStepMs = 16;
    measure(state, [&] {
        for (std::size_t i = 0; i < n; ++i) values[i] = tweens[i].step(kStepMs);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_TweenyUpdate)->Arg(1000)->Arg(10000)->UseRealTime();
#endif

}  // namespace
