// The soak: the built-in player plays from level 1 for 2,000 attempts (an attempt is one play of
// a level, ended by a win or a failure) under fixed seeds, on the simulated clock. After a win of
// level 30 the next attempt is level 1 again (the last level played is set back, as the level
// buttons would), so the levels go round 1 to 30 and the run never reaches the end of the game
// (level 999, after which it has no next level). It must hold:
//   - the square pool never grows past its 50 squares;
//   - the memory it holds at the end is at most 10 % above that after the first 100 attempts: the
//     heap in use (the resident set would also count heap pages first touched late, as freed
//     blocks are reused elsewhere in the heap, some 500 kB over the first 1,000 attempts); under
//     the sanitizers, whose allocator keeps its own books, the resident set;
//   - it ends within the wall-clock budget (so a game that stops starting attempts fails instead of
//     hanging).
// Built with the sanitizers, any report ends the program with a failure on the spot; the same
// 2,000 attempts run there (about a minute of one core at -O1).
//
//     soak_autoplay [--attempts N] [--budget SECONDS] [--seed S]
// Exit status 0 when every condition holds, 1 when one fails, 2 for bad arguments.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/tween/TweenManager.h"
#include "tests/programs/PlayedScene.h"

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks aside (256 MB by default) before it reuses them, and that
// quarantine filling up over the first few hundred attempts would read as growth. A small one is
// full within the first attempts, so the resident memory then shows what the game keeps.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }
#endif

namespace {

constexpr std::size_t kPoolSquares = 50;
constexpr long long kTopLevel = 30;
constexpr long kBaselineAttempts = 100;
constexpr double kMemoryTolerance = 0.10;

/// What the world holds: when the memory grows, these say whether the game keeps more of it.
struct Census {
    std::size_t objects = 0;
    int tweens = 0, routines = 0, invokes = 0;
};

Census census(engine::World& world) {
    return {world.objects().size(), world.tweens().activeCount(), world.routineCount(), world.invokeCount()};
}

/// The memory this process holds in kB, 0 when it cannot be read.
long heldKb() {
#if defined(__SANITIZE_ADDRESS__)
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
#else
    const struct mallinfo2 heap = mallinfo2();  // blocks in use, in the heap and mapped alone
    return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
#endif
}

bool parse(int argc, char** argv, long& attempts, double& budget, std::uint64_t& seed) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--attempts") == 0 && hasValue)
            attempts = std::atol(argv[++i]);
        else if (std::strcmp(argv[i], "--budget") == 0 && hasValue)
            budget = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else
            return false;
    }
    return attempts > kBaselineAttempts && budget > 0;
}

}  // namespace

int main(int argc, char** argv) {
    long attempts = 2000;
    double budget = 600;  // wall seconds
    std::uint64_t seed = 20240607;
    if (!parse(argc, argv, attempts, budget, seed)) {
        std::fprintf(stderr, "usage: soak_autoplay [--attempts N > %ld] [--budget SECONDS] [--seed S]\n",
                     kBaselineAttempts);
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    played::PlayedScene scene(1, seed, true);
    const auto& events = scene.events();

    std::size_t largestPool = 0;
    long baselineKb = 0;
    Census baseline;
    long long highestLevel = 0;
    long frames = 0;
    bool outOfTime = false;
    while (events.attemptsEnded < attempts) {
        const long winsBefore = events.wins;
        scene.frame();
        ++frames;
        if (events.wins != winsBefore && events.level >= kTopLevel) Util::SetLastLevelPlayed(0);
        if (PoolSystem* pool = scene.pool()) largestPool = std::max(largestPool, pool->squares.size());
        highestLevel = std::max(highestLevel, events.level);
        if (baselineKb == 0 && events.attemptsEnded >= kBaselineAttempts) {
            baselineKb = heldKb();
            baseline = census(scene.world());
        }
        // The clock is read once a simulated second, which costs nothing next to the frames.
        if (frames % 60 == 0 && wall() > budget) {
            outOfTime = true;
            break;
        }
    }
    const long endKb = heldKb();
    const Census end = census(scene.world());
    const double growth = baselineKb > 0 ? static_cast<double>(endKb - baselineKb) / baselineKb : 0;

    std::printf(
        "soak: %ld attempts (%ld won, %ld failed, levels 1 to %lld) in %.0f simulated s, %.1f wall s; "
        "square pool at most %zu; memory held %ld kB after %ld attempts, %ld kB at the end (%+.1f %%)\n",
        events.attemptsEnded, events.wins, events.failures, highestLevel, frames * played::PlayedScene::kFrame, wall(),
        largestPool, baselineKb, kBaselineAttempts, endKb, growth * 100);

    std::printf("soak: objects %zu then %zu, tweens %d then %d, routines %d then %d, invocations %d then %d\n",
                baseline.objects, end.objects, baseline.tweens, end.tweens, baseline.routines, end.routines,
                baseline.invokes, end.invokes);

    bool ok = true;
    if (outOfTime) {
        std::printf("soak: FAILED: only %ld of %ld attempts within the budget of %.0f s\n", events.attemptsEnded,
                    attempts, budget);
        ok = false;
    }
    if (largestPool > kPoolSquares) {
        std::printf("soak: FAILED: the square pool grew to %zu (made with %zu)\n", largestPool, kPoolSquares);
        ok = false;
    }
    if (baselineKb == 0 || endKb == 0) {
        std::printf("soak: FAILED: no memory figure\n");
        ok = false;
    } else if (growth > kMemoryTolerance) {
        std::printf("soak: FAILED: the memory held grew by %.1f %% (at most %.0f %%)\n", growth * 100,
                    kMemoryTolerance * 100);
        ok = false;
    }
    return ok ? 0 : 1;
}
