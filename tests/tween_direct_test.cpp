// Tweens made with a pointer to their value. A float one runs most of its frames on the manager's
// short path (no slot, no setter); whatever happens to it, it must write exactly what the same
// tween made with a getter and a setter writes, frame by frame, and fire the same callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 120;

struct Rig {
    Random random{5};
    TweenManager tweens{random};
    ObjectRegistry registry;
    ObjectId id = registry.allocate();
    float value = 3;
    TweenHandle tween;
    int steps = 0, completions = 0, updates = 0;
};

struct Trace {
    std::vector<float> values;
    int steps, completions, updates;
    bool active;
    int running;
};

struct Case {
    const char* name;
    std::function<void(Rig&)> shape;  // right after creation
    int changeAt = -1;                // frame before whose update `change` runs
    std::function<void(Rig&)> change = nullptr;
};

// 0.5 s from 3 to 11; ten frames with the time scale at 0 on the way.
Trace run(const Case& c, bool direct) {
    Rig r;
    const Life owner{&r.registry, r.id};
    r.tween = direct ? r.tweens.toFloat(&r.value, owner, &r.value, 11, 0.5f)
                     : r.tweens.toFloat(
                           &r.value, owner, [&r] { return r.value; }, [&r](float v) { r.value = v; }, 11, 0.5f);
    r.tween.onStepComplete([&r] { ++r.steps; }).onComplete([&r] { ++r.completions; });
    if (c.shape) c.shape(r);
    Trace t;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame == c.changeAt) c.change(r);
        r.tweens.update(frame >= 40 && frame < 50 ? 0.0f : kDt, kDt);
        t.values.push_back(r.value);
    }
    t.steps = r.steps;
    t.completions = r.completions;
    t.updates = r.updates;
    t.active = r.tween.isActive();
    t.running = r.tweens.activeCount();
    return t;
}

}  // namespace

TEST(TweenDirectTest, WritesWhatTheSetterWouldWhateverHappensToIt) {
    const std::vector<Case> cases = {
        {"plain", nullptr},
        {"delay, start moved during it", [](Rig& r) { r.tween.setDelay(0.2f).setEase(Ease::Linear); }, 5,
         [](Rig& r) { r.value = -4; }},
        {"yoyo, three cycles", [](Rig& r) { r.tween.setLoops(3, LoopMode::Yoyo).setEase(Ease::InOutBack); }},
        {"endless restart", [](Rig& r) { r.tween.setLoops(-1).setEase(Ease::InExpo); }},
        {"incremental", [](Rig& r) { r.tween.setLoops(2, LoopMode::Incremental); }},
        {"relative, shortest way", [](Rig& r) { r.tween.setRelative().setShortestRotation(); }},
        {"real time", [](Rig& r) { r.tween.setRealTime().setLoops(4, LoopMode::Yoyo); }},
        {"ease changed", nullptr, 12, [](Rig& r) { r.tween.setEase(Ease::OutBounce); }},
        {"delay set late", nullptr, 12, [](Rig& r) { r.tween.setDelay(0.4f); }},
        {"loops set late", nullptr, 12, [](Rig& r) { r.tween.setLoops(3, LoopMode::Yoyo); }},
        {"real time set late", nullptr, 12, [](Rig& r) { r.tween.setRealTime(); }},
        {"onUpdate set late", nullptr, 12, [](Rig& r) { r.tween.onUpdate([&r] { ++r.updates; }); }},
        {"killed", nullptr, 12, [](Rig& r) { r.tween.kill(); }},
        {"target killed", nullptr, 12, [](Rig& r) { EXPECT_EQ(r.tweens.killTarget(&r.value), 1); }},
        {"all killed", nullptr, 12, [](Rig& r) { r.tweens.killAll(); }},
        {"cleared", nullptr, 12, [](Rig& r) { r.tweens.clear(); }},
        {"owner destroyed", nullptr, 12, [](Rig& r) { r.registry.release(r.id); }},
        {"written from outside", nullptr, 12, [](Rig& r) { r.value = 100; }},
        {"appended to a sequence", nullptr, 12,
         [](Rig& r) { r.tweens.sequence().append(r.tween).setLoops(2, LoopMode::Yoyo); }},
        {"overtaken by a later tween", nullptr, 12,
         [](Rig& r) { r.tweens.number({}, 0, 1, 0.2f, [&r](float v) { r.value = v; }); }},
        {"ease changed at each cycle's end",
         [](Rig& r) {
             r.tween.setLoops(3).onStepComplete([&r] {
                 ++r.steps;
                 r.tween.setEase(r.steps == 1 ? Ease::Linear : Ease::InCirc);
             });
         }},
        {"killed by an earlier tween's callback", nullptr, 12,
         [](Rig& r) { r.tweens.number({}, 0, 1, 0.1f, [](float) {}).onComplete([&r] { r.tween.kill(); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Trace slow = run(c, false), direct = run(c, true);
        EXPECT_EQ(direct.values, slow.values);
        EXPECT_EQ(direct.steps, slow.steps);
        EXPECT_EQ(direct.completions, slow.completions);
        EXPECT_EQ(direct.updates, slow.updates);
        EXPECT_EQ(direct.active, slow.active);
        EXPECT_EQ(direct.running, slow.running);
    }
}

// The plain tween checked against the curve itself, so that the comparison above is not between
// two wrong paths; and the end lands exactly.
TEST(TweenDirectTest, FollowsTheCurveAndEndsOnTheFrame) {
    Rig r;
    r.tween = r.tweens.toFloat(&r.value, {}, &r.value, 11, 0.5f).onComplete([&r] { ++r.completions; });
    r.tweens.update(kDt, kDt);  // the frame it was made in
    for (int frame = 1; frame < 30; ++frame) {
        r.tweens.update(kDt, kDt);
        EXPECT_NEAR(r.value, 3 + 8 * evaluateEase(Ease::OutQuad, static_cast<float>(frame) / 30), 1e-4f) << frame;
    }
    r.tweens.update(kDt, kDt);
    EXPECT_EQ(r.value, 11);
    EXPECT_EQ(r.completions, 1);
    EXPECT_FALSE(r.tween.isActive());
}

TEST(TweenDirectTest, Vec3AndColorMatchTheirSetters) {
    Random random{5};
    TweenManager tweens{random};
    Vec3 p{1, 2, 3}, pSet = p;
    Color c{1, 1, 1, 1}, cSet = c;
    tweens.toVec3(&p, {}, &p, {4, -5, 6}, 0.3f).setLoops(3, LoopMode::Yoyo).setEase(Ease::InOutSine);
    tweens.toVec3(&pSet, {}, [&] { return pSet; }, [&](Vec3 v) { pSet = v; }, {4, -5, 6}, 0.3f)
        .setLoops(3, LoopMode::Yoyo)
        .setEase(Ease::InOutSine);
    tweens.toColor(&c, {}, &c, {0, 0.5f, 1, 0.3f}, 0.25f).setRelative().setEase(Ease::OutElastic);
    tweens.toColor(&cSet, {}, [&] { return cSet; }, [&](Color v) { cSet = v; }, {0, 0.5f, 1, 0.3f}, 0.25f)
        .setRelative()
        .setEase(Ease::OutElastic);
    for (int frame = 0; frame < 70; ++frame) {
        tweens.update(kDt, kDt);
        ASSERT_EQ(p, pSet) << frame;
        ASSERT_EQ(c, cSet) << frame;
    }
    EXPECT_EQ(p, Vec3(4, -5, 6));
    EXPECT_EQ(c, Color(1 + 0.0f, 1 + 0.5f, 1 + 1.0f, 1 + 0.3f));
    EXPECT_EQ(tweens.activeCount(), 0);
}
