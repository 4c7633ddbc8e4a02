#pragma once
// The real game scene on the simulated clock, for the gameplay and game-screen tests: an
// in-memory store, a fixed shuffle seed, a phone's touch input, and a probe that runs a call from
// inside a frame (where the game's own calls happen, so tweens made there keep the game's timing).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "content/GameScene.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/storage/MemoryStore.h"
#include "engine/ui/Text.h"
#include "game/DotManager.h"
#include "game/GameManager.h"
#include "game/GuyAnim.h"
#include "game/PoolSystem.h"
#include "game/Util.h"
#include "input/InputTouch.h"
#include "services/AdsManager.h"
#include "services/RunContext.h"
#include "ui/CanvasManager.h"

// Reaches the controller's private steps that a test must call directly.
struct GameManagerTestAccess {
    static void SequenceLogic(GameManager& game) { game.SequenceLogic(); }
};

namespace gametest {

/// Runs a queued call in its every-frame hook.
class FrameProbe : public engine::Component {
public:
    std::function<void()> call;
    void onFrame() override {
        if (!call) return;
        auto c = std::move(call);
        call = nullptr;
        c();
    }
};

/// The game's trace events with the frame each came in.
class TraceLog : public engine::TraceSink {
public:
    struct Entry {
        std::string name;
        long frame;
        long long level;
    };
    engine::World* world = nullptr;
    std::vector<Entry> entries;

    void event(std::string_view name, std::initializer_list<engine::TraceField> fields) override {
        long long level = 0;
        for (const auto& f : fields)
            if (f.key == "level") level = f.integer;
        entries.push_back({std::string(name), world->time().frameCount(), level});
    }
    int count(const std::string& name) const {
        return static_cast<int>(
            std::count_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; }));
    }
    /// Frame of the last event of that name, -1 when there is none.
    long lastFrame(const std::string& name) const {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (it->name == name) return it->frame;
        return -1;
    }
};

class GameSceneTest : public ::testing::Test {
protected:
    static constexpr engine::Vec2 kCentre{540, 960};  // inside the play area of the 1080 x 1920 screen

    RunScope run;  // the run outlives the world, whose components leave it when destroyed
    engine::MemoryStore store;
    TraceLog trace;
    engine::World world;  // declared last: destroyed before the store it writes to

    void SetUp() override {
        run->store = &store;
        run->shuffleSeed = 20240607;
        world.random().setSeed(99);
        world.input().setMobilePlatform(true);
        trace.world = &world;
        world.setTraceSink(&trace);
        RegisterScenes(world);
    }

    /// Loads the game scene (its creation hooks run at once) and adds the probe.
    void Open() {
        world.loadScene("Game");
        probe_ = &world.createObject("test probe").addComponent<FrameProbe>();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world.frame(1.0 / 60);
            world.input().endFrame();
        }
    }
    /// Frames until fn holds, at most limit; the number of frames run, or -1 when it never held.
    int FramesUntil(const std::function<bool()>& fn, int limit = 6000) {
        for (int i = 1; i <= limit; ++i) {
            Frames(1);
            if (fn()) return i;
        }
        return -1;
    }
    /// One frame in which fn runs from an every-frame hook.
    void RunInFrame(std::function<void()> fn) {
        probe_->call = std::move(fn);
        Frames(1);
    }
    /// Frames until the current attempt's play starts (StopBlink), at most 10 s.
    void UntilPlay() {
        const int before = trace.count("play_started");
        ASSERT_GT(FramesUntil([&] { return trace.count("play_started") > before; }, 600), 0);
    }

    void Press(engine::Vec2 p = kCentre) {
        world.input().touchBegan(0, p);
        Frames(1);
    }
    void Release(engine::Vec2 p = kCentre) {
        world.input().touchEnded(0, p);
        Frames(1);
    }

    GameManager& game() { return *world.findObjectOfType<GameManager>(); }
    CanvasManager& canvas() { return *world.findObjectOfType<CanvasManager>(); }
    PoolSystem& pool() { return *world.findObjectOfType<PoolSystem>(); }
    engine::Transform& player() { return *game().PLAYER(); }
    float playerY() { return player().localPosition().y; }

    /// The squares in play in placement order: every set-up takes all squares back first and the
    /// pool hands out its free squares in creation order.
    std::vector<DotManager*> SquaresInPlay() {
        std::vector<DotManager*> out;
        for (const auto& s : pool().squares)
            if (s && s->isEnable) out.push_back(s.get());
        return out;
    }
    /// The face a square shows: its light or its dark sprite, whichever is on; nullptr if neither.
    static const engine::SpriteRenderer* VisibleFace(const DotManager& square) {
        for (const auto& r : {square.spriteToDestroy, square.spriteToAvoid})
            if (r && r->gameObject().activeInHierarchy()) return r.get();
        return nullptr;
    }
    DotManager* FirstSquare(bool dark) {
        for (DotManager* s : SquaresInPlay())
            if (s->isBlack() == dark) return s;
        return nullptr;
    }
    void StoreProgress(int last, int highest) {
        Util::SetLastLevelPlayed(last);
        Util::SetMaxLevelUnlock(highest);
    }

private:
    FrameProbe* probe_ = nullptr;
};

/// An advertising layer whose readiness the test sets; counts what it was asked to show.
class FakeAds : public engine::Ads {
public:
    bool interstitialReady = false;
    bool rewardedReady = false;
    bool rewardWatched = true;
    int interstitialsShown = 0;
    int rewardedShown = 0;

    bool isReadyInterstitial() override { return interstitialReady; }
    void showInterstitial() override { ++interstitialsShown; }
    bool isReadyRewardedVideo() override { return rewardedReady; }
    void showRewardedVideo(std::function<void(bool)> done) override {
        ++rewardedShown;
        if (done) done(rewardWatched);
    }
};

}  // namespace gametest
