// The manager's short way for a tween in mid-cycle without onUpdate (advanced from its entry in the
// running list, written through a pointer or a setter; a float, a Vec3 or a Color; on its own or as
// the one tween of a sequence playing forwards), against the slot's full way, which an onUpdate
// callback keeps a tween on: whatever happens to the tween or its sequence, both must write exactly
// the same values, frame by frame, and fire the same callbacks.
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
    // One of the three is tweened; all are recorded.
    float value = 3;
    Vec3 vec{3, 4, 5};
    Color color{3, 4, 5, 6};
    TweenHandle tween;
    SequenceHandle sequence;
    int steps = 0, completions = 0, updates = 0, sequenceSteps = 0, killed = 0;

    /// Written from outside, whichever value is tweened.
    void put(float v) {
        value = v;
        vec = {v, v + 1, v + 2};
        color = {v, v + 1, v + 2, v + 3};
    }
};

struct Trace {
    std::vector<float> values;
    int steps, completions, updates, sequenceSteps, killed;
    bool active, sequenceActive;
    int running;
};

struct Case {
    const char* name;
    std::function<void(Rig&)> shape;  // right after creation
    int changeAt = -1;                // frame before whose update `change` runs
    std::function<void(Rig&)> change = nullptr;
    // Only where the tween plays inside a sequence (one of its own by default); right after the append.
    std::function<void(Rig&)> shapeSequence = nullptr;
};

enum class Way { Slot, Setter, Pointer };
enum class Kind { Float, Vec3, Color };

struct Path {
    Kind kind;
    bool inSequence;
    Way way;
};

TweenHandle make(Rig& r, Kind kind, Way way) {
    const Life owner{&r.registry, r.id};
    const bool pointer = way == Way::Pointer;
    switch (kind) {
        case Kind::Vec3:
            return pointer ? r.tweens.toVec3(&r.value, owner, &r.vec, {11, -2, 0.5f}, 0.5f)
                           : r.tweens.toVec3(
                                 &r.value, owner, [&r] { return r.vec; }, [&r](Vec3 v) { r.vec = v; },
                                 {11, -2, 0.5f}, 0.5f);
        case Kind::Color:
            return pointer ? r.tweens.toColor(&r.value, owner, &r.color, {11, -2, 0.5f, 1}, 0.5f)
                           : r.tweens.toColor(
                                 &r.value, owner, [&r] { return r.color; }, [&r](Color c) { r.color = c; },
                                 {11, -2, 0.5f, 1}, 0.5f);
        case Kind::Float:
            break;
    }
    return pointer ? r.tweens.toFloat(&r.value, owner, &r.value, 11, 0.5f)
                   : r.tweens.toFloat(
                         &r.value, owner, [&r] { return r.value; }, [&r](float v) { r.value = v; }, 11, 0.5f);
}

// 0.5 s from 3 to 11 (and on for the other components); ten frames with the time scale at 0 on the way.
Trace run(const Case& c, Path path) {
    Rig r;
    r.tween = make(r, path.kind, path.way);
    r.tween.onStepComplete([&r] { ++r.steps; }).onComplete([&r] { ++r.completions; });
    if (path.way == Way::Slot) r.tween.onUpdate([] {});
    if (c.shape) c.shape(r);
    if (path.inSequence) {
        r.sequence = r.tweens.sequence().append(r.tween).onStepComplete([&r] { ++r.sequenceSteps; });
        if (c.shapeSequence) c.shapeSequence(r);
    }
    Trace t;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (frame == c.changeAt) c.change(r);
        r.tweens.update(frame >= 40 && frame < 50 ? 0.0f : kDt, kDt);
        t.values.insert(t.values.end(), {r.value, r.vec.x, r.vec.y, r.vec.z, r.color.r, r.color.g, r.color.b,
                                         r.color.a});
    }
    t.steps = r.steps;
    t.completions = r.completions;
    t.updates = r.updates;
    t.sequenceSteps = r.sequenceSteps;
    t.killed = r.killed;
    t.active = r.tween.isActive();
    t.sequenceActive = r.sequence.isActive();
    t.running = r.tweens.activeCount();
    return t;
}

}  // namespace

TEST(TweenDirectTest, WritesWhatTheSetterWouldWhateverHappensToIt) {
    const std::vector<Case> cases = {
        {"plain", nullptr},
        {"delay, start moved during it", [](Rig& r) { r.tween.setDelay(0.2f).setEase(Ease::Linear); }, 5,
         [](Rig& r) { r.put(-4); }},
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
        {"target killed", nullptr, 12, [](Rig& r) { r.killed = r.tweens.killTarget(&r.value); }},
        {"all killed", nullptr, 12, [](Rig& r) { r.tweens.killAll(); }},
        {"cleared", nullptr, 12, [](Rig& r) { r.tweens.clear(); }},
        {"owner destroyed", nullptr, 12, [](Rig& r) { r.registry.release(r.id); }},
        {"written from outside", nullptr, 12, [](Rig& r) { r.put(100); }},
        {"appended to a sequence", nullptr, 12,
         [](Rig& r) { r.tweens.sequence().append(r.tween).setLoops(2, LoopMode::Yoyo); }},
        {"overtaken by a later tween", nullptr, 12,
         [](Rig& r) { r.tweens.number({}, 0, 1, 0.2f, [&r](float v) { r.put(v); }); }},
        {"ease changed at each cycle's end",
         [](Rig& r) {
             r.tween.setLoops(3).onStepComplete([&r] {
                 ++r.steps;
                 r.tween.setEase(r.steps == 1 ? Ease::Linear : Ease::InCirc);
             });
         }},
        {"killed by an earlier tween's callback", nullptr, 12,
         [](Rig& r) { r.tweens.number({}, 0, 1, 0.1f, [](float) {}).onComplete([&r] { r.tween.kill(); }); }},
        // Where the tween plays inside a sequence.
        {"sequence, restart", [](Rig& r) { r.tween.setDelay(0.1f); }, -1, nullptr,
         [](Rig& r) { r.sequence.setLoops(3); }},
        {"sequence, yoyo", [](Rig& r) { r.tween.setEase(Ease::OutBack); }, -1, nullptr,
         [](Rig& r) { r.sequence.setLoops(4, LoopMode::Yoyo); }},
        {"sequence, incremental, relative", [](Rig& r) { r.tween.setRelative().setEase(Ease::Linear); }, -1,
         nullptr, [](Rig& r) { r.sequence.setLoops(3, LoopMode::Incremental); }},
        {"sequence, endless, on real time", [](Rig& r) { r.tween.setLoops(-1, LoopMode::Yoyo); }, -1, nullptr,
         [](Rig& r) { r.sequence.setLoops(-1).setRealTime(); }},
        {"sequence killed", nullptr, 12, [](Rig& r) { r.sequence.kill(); }},
        {"sequence on real time set late", nullptr, 38, [](Rig& r) { r.sequence.setRealTime(); },
         [](Rig& r) { r.sequence.setLoops(3); }},
        {"sequence loops set late", nullptr, 12, [](Rig& r) { r.sequence.setLoops(2, LoopMode::Yoyo); }},
        {"sequence renewed from its own step callback", nullptr, -1, nullptr,
         [](Rig& r) {
             r.sequence.onStepComplete([&r] {
                 ++r.sequenceSteps;
                 r.sequence.kill();
                 r.put(-1);
                 r.tween = make(r, Kind::Float, Way::Pointer);
                 r.sequence = r.tweens.sequence().append(r.tween);
             });
         }},
        {"sequence with a second tween", nullptr, -1, nullptr,
         [](Rig& r) { r.sequence.append(r.tweens.toFloat(&r.vec, {}, &r.vec.x, 7, 0.2f)).setLoops(2); }},
    };
    for (const Case& c : cases)
        for (const Kind kind : {Kind::Float, Kind::Vec3, Kind::Color})
            for (const bool inSequence : {false, true}) {
                const Trace slot = run(c, {kind, inSequence, Way::Slot});
                for (const Way way : {Way::Setter, Way::Pointer}) {
                    SCOPED_TRACE(std::string(c.name) + (kind == Kind::Float  ? ", float"
                                                        : kind == Kind::Vec3 ? ", Vec3"
                                                                             : ", Color") +
                                 (inSequence ? ", in a sequence" : "") +
                                 (way == Way::Setter ? ", setter" : ", pointer"));
                    const Trace t = run(c, {kind, inSequence, way});
                    EXPECT_EQ(t.values, slot.values);
                    EXPECT_EQ(t.steps, slot.steps);
                    EXPECT_EQ(t.completions, slot.completions);
                    EXPECT_EQ(t.updates, slot.updates);
                    EXPECT_EQ(t.sequenceSteps, slot.sequenceSteps);
                    EXPECT_EQ(t.killed, slot.killed);
                    EXPECT_EQ(t.active, slot.active);
                    EXPECT_EQ(t.sequenceActive, slot.sequenceActive);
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
