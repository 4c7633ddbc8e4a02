// Start-up: from process start to the first frame presented in a window, and the peak resident
// memory, for `rimwhirl --frames 1` and for the minimal SDL2 program beside it (minimal_window.cpp),
// the two started alternately so that both see the same machine. Each run ends right after its
// first present, so its wall time is start-up plus one frame plus the exit, for both alike.
// Needs a display (scripts/bench starts Xvfb when there is none).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

Run start(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Run run;
    const auto began = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKb = usage.ru_maxrss;
    return run;
}

void BM_StartUp(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no display: run under Xvfb (scripts/bench starts one)");
        return;
    }
    std::string pattern = (fs::temp_directory_path() / "rimwhirl-startup-XXXXXX").string();
    const fs::path data = mkdtemp(pattern.data());
    double gameSeconds = 0, floorSeconds = 0;
    long gamePeak = 0, floorPeak = 0;
    for (auto _ : state) {
        const Run floor = start({RIMWHIRL_MINIMAL_WINDOW_EXE});
        const Run game = start({RIMWHIRL_EXE, "--frames", "1", "--seed", "1", "--data-dir", data.string()});
        if (!floor.ok || !game.ok) {
            state.SkipWithError(floor.ok ? "rimwhirl --frames 1 failed" : "the minimal SDL2 program failed");
            break;
        }
        state.SetIterationTime(game.seconds);
        gameSeconds += game.seconds;
        floorSeconds += floor.seconds;
        gamePeak = std::max(gamePeak, game.peakKb);
        floorPeak = std::max(floorPeak, floor.peakKb);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    if (floorSeconds <= 0 || floorPeak <= 0) return;
    const double n = static_cast<double>(state.iterations());
    state.counters["game_ms"] = gameSeconds / n * 1e3;
    state.counters["minimal_ms"] = floorSeconds / n * 1e3;
    state.counters["time_ratio"] = gameSeconds / floorSeconds;
    state.counters["game_peak_kB"] = static_cast<double>(gamePeak);
    state.counters["minimal_peak_kB"] = static_cast<double>(floorPeak);
    state.counters["memory_ratio"] = static_cast<double>(gamePeak) / static_cast<double>(floorPeak);
    state.counters["at_most_time_ratio"] = 1.2;
    state.counters["at_most_memory_ratio"] = 1.2;
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
