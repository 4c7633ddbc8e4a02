// How fast the game plays itself: `rimwhirl --headless --autoplay` from level 1 until level 31
// starts, in a process of its own with a fresh data directory, as anyone would run it. The figure
// is simulated seconds per wall second of the median of five runs (the goal is 2,000). The
// allocation counts of steady play and of the endings, figures rather than timings, are recorded
// here too so that they land in the same JSON.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "rimwhirl-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

/// Runs a command and hands back its standard output; false when it failed.
bool capture(const std::string& command, std::string& out) {
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    return pclose(p) == 0;
}

/// The "t" of the last trace line: the simulated time the run ended at.
double lastTime(const std::string& trace) {
    const std::size_t at = trace.rfind("{\"t\":");
    return at == std::string::npos ? 0 : std::atof(trace.c_str() + at + 5);
}

void BM_Simulate(benchmark::State& state) {
    double simulated = 0;
    std::vector<double> walls;  // seconds, one a run
    for (auto _ : state) {
        TempDir data;
        const std::string command = std::string(RIMWHIRL_EXE) + " --headless --autoplay --seed 1 --until-level 31" +
                                    " --max-seconds 20000 --trace --data-dir " + data.path.string();
        std::string trace;
        const auto start = std::chrono::steady_clock::now();
        const bool ok = capture(command, trace);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!ok) {
            state.SkipWithError("the run did not reach level 31");
            return;
        }
        state.SetIterationTime(seconds);
        simulated = lastTime(trace);  // the same every run: the run is seeded
        walls.push_back(seconds);
    }
    // The machine may be busy with other work: the median run stands for the figure.
    std::sort(walls.begin(), walls.end());
    const double median = walls[walls.size() / 2];
    state.counters["simulated_s"] = simulated;
    state.counters["median_wall_s"] = median;
    state.counters["sim_per_wall"] = simulated / median;
    state.counters["at_least_sim_per_wall"] = 2000;
}
BENCHMARK(BM_Simulate)->UseManualTime()->Iterations(5)->Unit(benchmark::kSecond);

#ifdef RIMWHIRL_ALLOC_EXE
/// The value of "key=" in the allocation program's figures line; -1 when absent.
double figure(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(" " + key + "=");
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size() + 2);
}

void Figure_Allocations(benchmark::State& state) {
    std::string text;
    bool zero = false;
    for (auto _ : state) zero = capture(RIMWHIRL_ALLOC_EXE, text);
    for (const char* key : {"allocations_as_played", "allocations_in_slash_frames", "slashes", "measured_frames",
                            "allocations_in_pool_growth", "allocations_in_endings", "ending_frames"})
        state.counters[key] = figure(text, key);
    // The endings' and the pool growth's goals stand in their own entries below.
    state.counters["at_most_allocations_as_played"] = 0;
    // The figure is recorded either way; the label says whether it meets the rule.
    state.SetLabel(zero ? "zero as played and in the endings"
                        : "NOT ZERO: rimwhirl_alloc_steady_play --where shows where");
}
BENCHMARK(Figure_Allocations)->Name("Figure/allocations_steady_play_level_34")->Iterations(1)->Unit(benchmark::kSecond);

/// The program's other counts, each an entry of its own beside its reference (0): the frames in
/// which a pool grew, and the endings (a failure, the rate prompt and a card, after a warm-up).
void Figure_AllocationsIn(benchmark::State& state, const char* allocationsKey, const char* framesKey) {
    std::string text;
    for (auto _ : state) capture(RIMWHIRL_ALLOC_EXE, text);
    const double allocations = figure(text, allocationsKey);
    if (allocations < 0) {
        state.SkipWithError("rimwhirl_alloc_steady_play gave no figures");
        return;
    }
    state.counters["allocations"] = allocations;
    state.counters["frames"] = figure(text, framesKey);
    state.counters["at_most_allocations"] = 0;
    state.SetLabel(allocations == 0 ? "0 as required" : "NOT ZERO: rimwhirl_alloc_steady_play --where shows where");
}
BENCHMARK_CAPTURE(Figure_AllocationsIn, pool_growth, "allocations_in_pool_growth", "measured_frames")
    ->Name("Figure/allocations_in_pool_growth")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Figure_AllocationsIn, endings, "allocations_in_endings", "ending_frames")
    ->Name("Figure/allocations_in_endings")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
#endif

}  // namespace
