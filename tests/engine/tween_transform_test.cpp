// Transform builders in a World: the frame a hook-made tween lands on, rotation modes, shakes,
// owners that die, and real time under a stopped clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

// Checks the transform tween builders through whole World frames, so component hooks, the clock,
// object removal and the tween manager all take part. Tests build their own World, set a starting
// pose, start tweens and step a fixed 1/60 s at a time, then compare the pose, the handles and the
// callback flags. A tween made before stepping sits out the first frame, which is why many counts
// are written 1 + n: n is the duration times 60. Callbacks capture locals by reference, so those
// locals must stay in scope while frames run.
constexpr double kFrame = 1.0 / 60.0;

void frames(World& world, int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
}

// Starts a rise of local y to 10 over 0.15 s from its every-frame hook in a chosen frame, as the
// touch handlers do, and notes the frame it completes in.
struct Riser : Component {
    long startFrame;
    // Stays -1 until the completion callback runs, so a test can tell "not finished" from a real
    // frame number.
    long doneFrame = -1;
    explicit Riser(long at) : startFrame(at) {}
    void onFrame() override {
        // Comparing for equality starts the tween once; a >= here would start another rise in
        // every later frame.
        if (world().time().frameCount() != startFrame) return;
        moveLocalY(transform(), 10, 0.15f).onComplete([this] { doneFrame = world().time().frameCount(); });
    }
};

}  // namespace

TEST(TransformTweens, RiseFromAHookLandsNineFramesLater) {
    World world;
    auto& runner = world.createObject("runner");
    runner.transform().setLocalPosition({0, 4.19f, 0});
    auto& riser = runner.addComponent<Riser>(5);
    // The rise starts in frame 5 and 0.15 s is 9 frames, so it is due in frame 14. Stopping at 13
    // proves it does not land early, and the single frame below proves it does not land late.
    frames(world, 13);
    EXPECT_LT(runner.transform().localPosition().y, 10.0f);
    EXPECT_EQ(riser.doneFrame, -1);
    frames(world, 1);
    EXPECT_EQ(riser.doneFrame, 14);
    EXPECT_EQ(runner.transform().localPosition().y, 10.0f);
}

// Each row: start angle, target, relative, mode, world (rotate) or local (localRotate); the driven
// angle (unwrapped) half way and at the end. The object hangs under a parent turned by 45 degrees.
TEST(TransformTweens, RotationModes) {
    struct Case {
        const char* what;
        float start, target;
        bool relative;
        RotateMode mode;
        bool world;
        float half, end;
    };
    // Starts beyond a full turn are first reduced to the reported angle: 390 reads as 30, so half
    // way to -450 is (30 - 450) / 2 = -210. Relative rows add the target to the start: 30 - 360 =
    // -330, half way -150. Fast rows move the target by whole turns to the nearer side: from 350,
    // 10 becomes 370, passing 360.
    const Case cases[] = {
        {"absolute beyond 360 from the reported angle", 390, -450, false, RotateMode::FastBeyond360, true, -210, -450},
        {"absolute beyond 360, upwards", 300, 519, false, RotateMode::FastBeyond360, true, 409.5f, 519},
        {"relative lap clockwise", 30, -360, true, RotateMode::FastBeyond360, false, -150, -330},
        {"relative lap anticlockwise", 30, 360, true, RotateMode::FastBeyond360, false, 210, 390},
        {"shortest way across 0", 350, 10, false, RotateMode::Fast, true, 360, 370},
        {"shortest way back across 0", 10, 350, false, RotateMode::Fast, false, 0, -10},
        {"shortest way from a wrapped angle", 400, 180, false, RotateMode::Fast, true, 110, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        auto& parent = world.createObject("parent");
        // The turned parent makes world and local angles differ by 45 degrees, so a builder that
        // drives the wrong space misses the expected values.
        parent.transform().setRotation(45);
        auto& o = world.createObject("o", &parent.transform());
        Transform& t = o.transform();
        auto angle = [&] { return c.world ? t.rotation() : t.localRotation(); };
        if (c.world)
            t.setRotation(c.start);
        else
            t.setLocalRotation(c.start);
        auto h = c.world ? rotate(t, {0, 0, c.target}, 1.0f, c.mode) : localRotate(t, {0, 0, c.target}, 1.0f, c.mode);
        // Settings are applied before the first frame runs, so they are in place when the tween
        // first advances.
        h.setEase(Ease::Linear).setRelative(c.relative);
        frames(world, 1 + 30);
        EXPECT_NEAR(angle(), c.half, 1e-3f);
        frames(world, 30);
        EXPECT_FALSE(h.isActive());
        EXPECT_NEAR(angle(), c.end, 1e-4f);
    }
}

// The runner's lap: a sequence of one relative 360-degree turn over 5 s, renewed from its own
// cycle callback with the direction flipped. Four laps in 20 s, each a whole turn.
TEST(TransformTweens, LapsRenewedFromTheirCallback) {
    World world;
    auto& pivot = world.createObject("pivot");
    pivot.transform().setLocalRotation(0);
    float axis = 1;
    int laps = 0;
    std::vector<float> atLapEnd;
    // A std::function lets the body call itself by name from the cycle callback.
    std::function<void()> lap = [&] {
        // The sign flips before use, so the first lap turns towards -360 and the second towards
        // +360.
        axis = -axis;
        auto seq = world.tweens().sequence();
        seq.append(localRotate(pivot.transform(), {0, 0, axis * 360}, 5, RotateMode::FastBeyond360)
                       .setRelative()
                       .setEase(Ease::Linear))
            .setLoops(1, LoopMode::Incremental)
            .onStepComplete([&] {
                ++laps;
                // The angle is recorded before the next lap is built, while it still shows the
                // unwrapped end value.
                atLapEnd.push_back(pivot.transform().localRotation());
                lap();
            });
    };
    lap();
    frames(world, 1 + 150);
    EXPECT_NEAR(pivot.transform().localRotation(), -180, 1e-3f);
    // A lap is 300 frames, and a sequence renewed in the callback starts with the next frame, so
    // no frame is lost between laps. The four laps therefore end at frame 1 + 1200.
    frames(world, 4 * 300 - 150);
    EXPECT_EQ(laps, 4);
    ASSERT_EQ(atLapEnd.size(), 4u);
    EXPECT_FLOAT_EQ(atLapEnd[0], -360);
    EXPECT_FLOAT_EQ(atLapEnd[1], 360);  // from the reported 0 upwards
    EXPECT_FLOAT_EQ(atLapEnd[2], -360);
    EXPECT_FLOAT_EQ(atLapEnd[3], 360);
    // The fourth callback has already built a fifth lap; the finished sequences no longer count.
    EXPECT_EQ(world.tweens().activeCount(), 1);
}

TEST(TransformTweens, MovesAndScales) {
    World world;
    auto& parent = world.createObject("parent");
    parent.transform().setLocalPosition({10, 0, 0});
    // The parent's offset and scale separate world from local results: reaching world (0, 0, -10)
    // under it needs local (-5, 0, -10).
    parent.transform().setLocalScale({2, 2, 1});
    auto& o = world.createObject("o", &parent.transform());
    Transform& t = o.transform();
    t.setLocalPosition({1, 1, 0});
    move(t, {0, 0, -10}, 0.3f);
    scaleX(t, -1, 0.2f);
    frames(world, 1 + 18);
    EXPECT_EQ(t.position(), Vec3(0, 0, -10));
    EXPECT_EQ(t.localScale(), Vec3(-1, 1, 1));

    moveLocal(t, {2, 3, 4}, 0.1f);
    scaleTo(t, {0.001f, 0.001f, 0.001f}, 0.1f);
    // The parent moves while the child runs its local move, which must still end on its own local
    // target.
    moveLocalY(parent.transform(), 7, 0.1f);
    frames(world, 1 + 6);
    EXPECT_EQ(t.localPosition(), Vec3(2, 3, 4));
    EXPECT_EQ(t.localScale(), Vec3(0.001f, 0.001f, 0.001f));
    EXPECT_EQ(parent.transform().localPosition(), Vec3(10, 7, 0));

    moveLocalY(t, 100, 1);
    scaleX(t, 5, 1);
    // Both builders register the Transform itself as target, so its address finds the two running
    // tweens; those that completed above are not counted.
    EXPECT_EQ(world.tweens().killTarget(&t), 2);
}

TEST(TransformTweens, ShakeReturnsToItsCentre) {
    auto run = [](bool snapping, std::vector<Vec3>& path) {
        // A new World for every run restarts the random draws, which lets two runs be compared
        // exactly.
        World world;
        auto& camera = world.createObject("camera");
        camera.transform().setPosition({0.25f, -0.5f, -10});
        bool done = false;
        shakePosition(camera.transform(), 0.3f, {1, 1, 0}, 10, 90, snapping, true).onComplete([&] { done = true; });
        for (int i = 0; i < 1 + 18; ++i) {
            world.frame(kFrame);
            path.push_back(camera.transform().position());
        }
        EXPECT_TRUE(done);
    };
    std::vector<Vec3> path, again, snapped;
    run(false, path);
    run(false, again);
    run(true, snapped);
    const Vec3 centre{0.25f, -0.5f, -10};
    EXPECT_EQ(path.back(), centre);
    EXPECT_EQ(snapped.back(), centre);
    float furthest = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const Vec3 off = path[i] - centre;
        EXPECT_LE(std::fabs(off.x), 1.0f + 1e-5f);
        EXPECT_LE(std::fabs(off.y), 1.0f + 1e-5f);
        EXPECT_EQ(off.z, 0.0f);
        furthest = std::max(furthest, off.length());
        EXPECT_EQ(path[i], again[i]);  // the same draws from the same seed
        // Snapping rounds the offset, not the position. The centre's coordinates are exact in
        // binary, so subtracting it gives whole numbers without a tolerance.
        const Vec3 s = snapped[i] - centre;
        EXPECT_EQ(s.x, std::round(s.x));
        EXPECT_EQ(s.y, std::round(s.y));
    }
    // Without this, a shake that never moved would pass the bounds above.
    EXPECT_GT(furthest, 0.3f);
    // Three segments at vibrato 10 over 0.3 s, fading: the second turning point is half the first.
    const float first = (path[6] - centre).length(), second = (path[12] - centre).length();
    EXPECT_NEAR(second, first / 2, 1e-3f);
}

TEST(TransformTweens, DestroyedOwnerDropsItsTweens) {
    World world;
    auto& o = world.createObject("square");
    auto& other = world.createObject("other");
    bool called = false;
    moveLocalY(o.transform(), 5, 1).onComplete([&] { called = true; }).onUpdate([&] { called = true; });
    auto seq = world.tweens().sequence();
    // The first child belongs to an object that survives; losing the second child's owner must
    // still drop the whole sequence.
    seq.append(scaleX(other.transform(), 3, 0.5f)).append(scaleX(o.transform(), 0, 0.5f)).onComplete([&] { called = true; });
    world.destroy(o);
    frames(world, 1);  // removed at the end of this frame
    // Callbacks may still run in the frame that removes the object, so the flag is cleared to
    // count only calls made afterwards.
    called = false;
    // 120 frames outlast both the 1 s move and the 1 s sequence, so a completion that wrongly
    // survived would have fired by now.
    frames(world, 120);
    EXPECT_FALSE(called);
    EXPECT_FALSE(seq.isActive());
    EXPECT_EQ(world.tweens().activeCount(), 0);
}

TEST(TransformTweens, RealTimeTweenRunsAtTimeScaleZero) {
    World world;
    auto& o = world.createObject("popup");
    // Scaled time stops while frames still bring real time, so of two equally long tweens the
    // real-time one finishes and the other stays at its start.
    world.time().setTimeScale(0);
    auto real = scaleTo(o.transform(), {2, 2, 2}, 0.3f).setRealTime();
    auto scaled = moveLocalY(o.transform(), 5, 0.3f);
    frames(world, 1 + 18);
    EXPECT_FALSE(real.isActive());
    EXPECT_EQ(o.transform().localScale(), Vec3(2, 2, 2));
    EXPECT_TRUE(scaled.isActive());
    EXPECT_EQ(o.transform().localPosition().y, 0.0f);
}
