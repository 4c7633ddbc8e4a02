// One drawn frame of the full game scene (ring, squares, runner, scenery, UI) with SDL's software
// renderer into a 540 x 960 surface in memory, through the same SceneRenderer the window uses.
// Between two draws the world runs one frame (not timed), so every draw shows a new picture as in
// play. budget_pct is the time of one draw in per cent of the 16.67 ms of a frame at 60 Hz.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/Script.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/input/Input.h"
#include "game/Util.h"
#include "session/Session.h"
#include "tests/programs/PlayedScene.h"

namespace {

constexpr std::uint64_t kSeed = 20240607;

void BM_Render(benchmark::State& state, int width, int height) {
    played::PlayedScene scene(34, kSeed, false);
    if (!scene.untilInPlay()) {
        state.SkipWithError("no attempt in play");
        return;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        state.SkipWithError(SDL_GetError());
        if (surface) SDL_FreeSurface(surface);
        return;
    }
    {
        engine::SceneRenderer drawer(renderer);
        drawer.draw(scene.world(), width, height);  // textures made once, as in the first frame
        double drawing = 0;                         // seconds, the draws alone
        for (auto _ : state) {
            state.PauseTiming();
            scene.worldFrame();
            state.ResumeTiming();
            const auto start = std::chrono::steady_clock::now();
            drawer.draw(scene.world(), width, height);
            SDL_RenderFlush(renderer);
            drawing += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["budget_pct"] = 100 * drawing / static_cast<double>(state.iterations()) * 60;
        state.counters["sprites"] = drawer.lastCounts().sprites;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
void BM_Render540x960(benchmark::State& state) { BM_Render(state, 540, 960); }
BENCHMARK(BM_Render540x960)->Name("BM_Render/540x960")->UseRealTime()->Unit(benchmark::kMillisecond);

/// A software renderer drawing into a surface in memory.
struct SoftwareTarget {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    SoftwareTarget(int width, int height) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~SoftwareTarget() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
};

/// The software renderer's most expensive moments in one run of 10 simulated seconds: level 20
/// under seed 7 with a press held from 2.6 s fails at about 4.2 s; the failure zoom, the dot
/// growing to cover the screen, and the rate prompt fading in over the frozen failure (the stored
/// count of levels played is one short of asking) follow. Every frame is drawn and timed; the
/// figure is the slowest draw past the first second (start_worst_ms is the slowest before it);
/// worst_at_s is the simulated time of that frame, mean_ms the mean of all draws.
void BM_RenderWorst(benchmark::State& state, int width, int height) {
    SoftwareTarget target(width, height);
    if (!target.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    constexpr double kStartUp = 1;  // s: the start-up's first draws, made as stretches are first kept, apart
    double worst = 0, worstAt = 0, total = 0, startWorst = 0;
    long frames = 0;
    for (auto _ : state) {
        Session session({nullptr, true, 7, {}, nullptr});
        engine::World& world = session.world();
        world.input().setScreenSize(width, height);
        world.input().setMobilePlatform(true);
        Util::SetLastLevelPlayed(20);
        Util::SetNumberOfLevelPLayed(30);
        app::ScriptPlayer script(app::ParseScript("2.6 press\n", "worst").touches);
        session.start();
        engine::SceneRenderer drawer(target.renderer);
        double slowest = 0;
        for (int frame = 0; frame < 600; ++frame) {
            const double end = world.time().realTime() + played::PlayedScene::kFrame;
            script.beforeFrame(world, end);
            world.frame(played::PlayedScene::kFrame);
            world.input().endFrame();
            const auto start = std::chrono::steady_clock::now();
            drawer.draw(world, width, height);
            SDL_RenderFlush(target.renderer);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (frame == 0) continue;  // the first draw makes the textures
            total += seconds;
            ++frames;
            if (world.time().realTime() < kStartUp) {
                startWorst = std::max(startWorst, seconds);
                continue;
            }
            if (seconds > slowest) slowest = seconds;
            if (seconds > worst) worst = seconds, worstAt = world.time().realTime();
        }
        state.SetIterationTime(slowest);
        session.quit();
    }
    state.counters["worst_budget_pct"] = 100 * worst * 60;
    state.counters["worst_at_s"] = worstAt;
    state.counters["start_worst_ms"] = 1000 * startWorst;
    state.counters["mean_ms"] = frames ? 1000 * total / static_cast<double>(frames) : 0;
}
void BM_RenderWorst540x960(benchmark::State& state) { BM_RenderWorst(state, 540, 960); }
BENCHMARK(BM_RenderWorst540x960)
    ->Name("BM_RenderWorst/540x960")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
