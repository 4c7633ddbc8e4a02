// One drawn frame of the full game scene (ring, squares, runner, scenery, UI) with SDL's software
// renderer into a 540 x 960 surface in memory, through the same SceneRenderer the window uses.
// Between two draws the world runs one frame (not timed), so every draw shows a new picture as in
// play. budget_pct is the time of one draw in per cent of the 16.67 ms of a frame at 60 Hz.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/backend/sdl/SceneRenderer.h"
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

}  // namespace
