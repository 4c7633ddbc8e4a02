// One drawn frame of the full game scene (ring, squares, runner, scenery, UI) with SDL's software
// renderer into a 540 x 960 surface in memory, through the same SceneRenderer the window uses.
// Between two draws the world runs one frame (not timed), so every draw shows a new picture as in
// play. budget_pct is the time of one draw in per cent of the 16.67 ms of a frame at 60 Hz.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <vector>

#include "app/Script.h"
#include "content/Artwork.h"
#include "engine/backend/sdl/SceneRenderer.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/Util.h"
#include "session/Session.h"
#include "tests/programs/PlayedScene.h"
#include "ui/CanvasManager.h"

namespace {

constexpr std::uint64_t kSeed = 20240607;

/// The artwork's pixels are drawn when something first shows them; the window draws them all on
/// another core while it opens (app/Runner.cpp). Drawn here before anything is timed, so that no
/// timed draw paints a picture (a slash's, the failure's) in the window's stead.
void drawArtwork() {
    for (const engine::SpritePtr& sprite : app::everySprite(app::artwork())) sprite->hasPixels();
}

void BM_Render(benchmark::State& state, int width, int height) {
    drawArtwork();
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
        state.counters["at_most_budget_pct"] = 25;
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

/// The software renderer's most expensive moments, in two runs under seed 7. "failure": 10
/// simulated seconds of level 20 with a press held from 2.6 s, which fails at about 4.2 s; the
/// failure zoom, the dot growing to cover the screen, and the rate prompt fading in over the
/// frozen failure (the stored count of levels played is one short of asking) follow. "settings":
/// level 1, its settings column opened at 1.5 s and moving for 1 s. Every frame is drawn and
/// timed, in each of five rounds: the rounds draw the same frames, so a frame's cost is its fastest
/// draw of the five (a draw the machine interrupted, by another process or a page fault, is slower
/// for reasons that are not the frame's: on a busy machine that, not the drawing, set the slowest
/// single draw, which moved between 13 and 35 % from run to run). The figure is the costliest
/// frame past each run's first second (start_worst_ms the costliest before it); the label names
/// the run of the costliest and worst_at_s its simulated time; any_draw_worst_pct is the slowest
/// single draw, interruptions and all, and mean_ms the mean of all draws.
struct Moment {
    const char* name;
    int level;
    const char* script;
    int frames;
    int settingsAt;  // the frame the settings button is clicked in; -1 never
};
constexpr Moment kMoments[] = {{"failure", 20, "2.6 press\n", 600, -1}, {"settings", 1, "", 180, 90}};

void BM_RenderWorst(benchmark::State& state, int width, int height) {
    drawArtwork();
    SoftwareTarget target(width, height);
    if (!target.renderer) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    constexpr double kStartUp = 1;  // s: the start-up's first draws, made as stretches are first kept, apart
    struct Frame {
        double at = 0;                                             // simulated s
        double fastest = std::numeric_limits<double>::infinity();  // s, over the rounds
    };
    std::vector<std::vector<Frame>> costs;
    for (const Moment& moment : kMoments) costs.emplace_back(static_cast<std::size_t>(moment.frames));
    double anyDrawWorst = 0, total = 0;
    long frames = 0;
    for (auto _ : state) {
        double slowest = 0;
        for (std::size_t m = 0; m < std::size(kMoments); ++m) {
            const Moment& moment = kMoments[m];
            Session session({nullptr, true, 7, {}, nullptr});
            engine::World& world = session.world();
            world.input().setScreenSize(width, height);
            world.input().setMobilePlatform(true);
            Util::SetLastLevelPlayed(moment.level);
            Util::SetNumberOfLevelPLayed(30);
            app::ScriptPlayer script(app::ParseScript(moment.script, moment.name).touches);
            session.start();
            engine::SceneRenderer drawer(target.renderer);
            for (int frame = 0; frame < moment.frames; ++frame) {
                if (frame == moment.settingsAt)
                    if (CanvasManager* canvas = world.findObjectOfType<CanvasManager>(); canvas && canvas->buttonSetting)
                        canvas->buttonSetting->click();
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
                Frame& cost = costs[m][static_cast<std::size_t>(frame)];
                cost.at = world.time().realTime();
                cost.fastest = std::min(cost.fastest, seconds);
                if (cost.at < kStartUp) continue;
                slowest = std::max(slowest, seconds);
                anyDrawWorst = std::max(anyDrawWorst, seconds);
            }
            session.quit();
        }
        state.SetIterationTime(slowest);
    }
    double worst = 0, worstAt = 0, startWorst = 0;
    const char* worstIn = "";
    for (std::size_t m = 0; m < std::size(kMoments); ++m)
        for (std::size_t frame = 1; frame < costs[m].size(); ++frame) {
            const Frame& cost = costs[m][frame];
            if (cost.at < kStartUp)
                startWorst = std::max(startWorst, cost.fastest);
            else if (cost.fastest > worst)
                worst = cost.fastest, worstAt = cost.at, worstIn = kMoments[m].name;
        }
    state.SetLabel(worstIn);
    state.counters["worst_budget_pct"] = 100 * worst * 60;
    state.counters["at_most_worst_budget_pct"] = 25;
    state.counters["worst_at_s"] = worstAt;
    state.counters["start_worst_ms"] = 1000 * startWorst;
    state.counters["any_draw_worst_pct"] = 100 * anyDrawWorst * 60;
    state.counters["mean_ms"] = frames ? 1000 * total / static_cast<double>(frames) : 0;
}
void BM_RenderWorst540x960(benchmark::State& state) { BM_RenderWorst(state, 540, 960); }
BENCHMARK(BM_RenderWorst540x960)
    ->Name("BM_RenderWorst/540x960")
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
