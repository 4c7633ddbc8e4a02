// The manager's short way for a float tween in mid-cycle without onUpdate (advanced from its entry
// in the running list, written through a pointer or a setter), against the slot's full way, which
// an onUpdate callback keeps a tween on: whatever happens to the tween, both must write exactly the
// same values, frame by frame, and fire the same callbacks. And tweens made with a pointer to
// their value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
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

enum class Way { Slot, Setter, Pointer };

// 0.5 s from 3 to 11; ten frames with the time scale at 0 on the way.
Trace run(const Case& c, Way way) {
    Rig r;
    const Life owner{&r.registry, r.id};
    r.tween = way == Way::Pointer ? r.tweens.toFloat(&r.value, owner, &r.value, 11, 0.5f)
                                  : r.tweens.toFloat(
                                        &r.value, owner, [&r] { return r.value; }, [&r](float v) { r.value = v; },
                                        11, 0.5f);
    r.tween.onStepComplete([&r] { ++r.steps; }).onComplete([&r] { ++r.completions; });
    if (way == Way::Slot) r.tween.onUpdate([] {});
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
        const Trace slot = run(c, Way::Slot);
        for (const Way way : {Way::Setter, Way::Pointer}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Setter ? ", setter" : ", pointer"));
            const Trace t = run(c, way);
            EXPECT_EQ(t.values, slot.values);
            EXPECT_EQ(t.steps, slot.steps);
            EXPECT_EQ(t.completions, slot.completions);
            EXPECT_EQ(t.updates, slot.updates);
            EXPECT_EQ(t.active, slot.active);
            EXPECT_EQ(t.running, slot.running);
        }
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

// A setter runs on the short way too; it may make tweens (growing the pool and the running list
// under the update) and kill its own.
TEST(TweenDirectTest, ASetterMayMakeTweensAndKillItsOwn) {
    Random random{5};
    TweenManager tweens{random};
    float a = 0;
    std::vector<float> others(300, 0.0f);
    std::size_t made = 0;
    int writes = 0;
    TweenHandle self;
    self = tweens
               .toFloat(
                   &a, {}, [&] { return a; },
                   [&](float v) {
                       a = v;
                       ++writes;
                       for (int k = 0; k < 10 && made < others.size(); ++k, ++made)
                           tweens.toFloat(&others[made], {}, &others[made], 1, 0.1f);
                       if (v > 0.54f) self.kill();
                   },
                   1, 1.0f)
               .setEase(Ease::Linear);
    for (int frame = 0; frame < 60; ++frame) tweens.update(kDt, kDt);
    EXPECT_EQ(writes, 33);  // made before the first update, which it skips; 33/60 is the first past 0.54
    EXPECT_NEAR(a, 33.0f / 60, 1e-5f);
    EXPECT_FALSE(self.isActive());
    for (float v : others) EXPECT_EQ(v, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}
