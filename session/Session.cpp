/*
 * Builds one run of the game and steps it. The constructor fills the run context and hooks up the
 * world before registering scenes; start() loads the first, and frame() passes control from host
 * to world and back. The destructor unhooks the trace sink and social interface.
 */
#include "session/Session.h"

#include <random>
#include <string>

#include "content/GameScene.h"
#include "engine/input/Input.h"
#include "engine/platform/Host.h"

namespace {
// The leaderboard's scores go to the run's store, given or in memory.
engine::KeyValueStore* installStore(RunContext& run, engine::KeyValueStore* store) {
    // Done while localSocial_ is being initialised, since that member needs the store before the
    // constructor body runs.
    run.store = store;
    return &run.storeInUse();
}
}  // namespace

Session::Session(Settings settings)
    : localSocial_(installStore(scope_.context(), settings.store)),
      social_(settings.social ? settings.social : &localSocial_) {
    RunContext& run = scope_.context();
    world_.log().setSink(std::move(settings.log));
    if (settings.ads) run.ads = &ads_.emplace(world_);
    social_->attach(&world_);
    run.social = social_;
    run.log = &world_.log();
    world_.random().setSeed(settings.seed ? *settings.seed : std::random_device{}());
    run.shuffleSeed = settings.seed;
    world_.setTraceSink(settings.events);
    world_.onSceneLoaded = [this](const std::string& scene) { world_.trace("scene_loaded", {{"scene", scene}}); };
    RegisterScenes(world_);
}

Session::~Session() {
    // world_ is declared last and so destroyed first; after these calls its teardown is not
    // traced.
    world_.setTraceSink(nullptr);
    social_->attach(nullptr);
}

void Session::start() { world_.loadScene("Game"); }

bool Session::frame(engine::Host& host) {
    const std::optional<double> duration = host.beginFrame(world_);
    if (!duration) return false;
    // The world has not advanced yet: 2.0 + 0.016 passes 2.016.
    if (beforeFrame) beforeFrame(world_.time().realTime() + *duration);
    world_.frame(*duration);
    world_.input().endFrame();
    social_->pump();
    if (afterFrame) afterFrame();
    host.endFrame(world_);
    return true;
}
