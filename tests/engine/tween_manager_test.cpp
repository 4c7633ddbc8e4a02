// The tween manager on its own, driven at 60 Hz: timing to the frame, settings, loops, callbacks,
// killing (also from inside callbacks), handles, owners and real time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
protected:
    Random random{7};
    TweenManager tweens{random};
    float value = 0;

    TweenHandle tweenValue(float end, float duration) {
        return tweens.toFloat(&value, {}, [this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
    void frames(int n, float scaledDt = kDt) {
        for (int i = 0; i < n; ++i) tweens.update(scaledDt, kDt);
    }
    // Updates until the handle reads inactive; the number of updates that took (or -1).
    int framesUntilDone(const TweenHandle& h, int limit = 10000) {
        for (int i = 1; i <= limit; ++i) {
            frames(1);
            if (!h.isActive()) return i;
        }
        return -1;
    }
};

}  // namespace

// A tween made in a frame skips that frame's update (here the first one) and completes the given
// number of frames later, on the exact frame.
TEST_F(TweenTest, CompletesOnTheExactFrame) {
    struct Case {
        float duration;
        int frames;
    };
    for (const Case c : {Case{0.15f, 9}, Case{1.3f, 78}, Case{5.0f, 300}, Case{kDt, 1}, Case{0.1f, 6}}) {
        SCOPED_TRACE(c.duration);
        value = 0;
        int completions = 0;
        auto h = tweenValue(10, c.duration).onComplete([&] { ++completions; });
        frames(1);  // the frame it was made in
        EXPECT_EQ(value, 0.0f);
        EXPECT_EQ(framesUntilDone(h), c.frames);
        EXPECT_EQ(value, 10.0f);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, MadeInsideACallbackStartsWithTheNextUpdate) {
    TweenHandle second;
    int doneAt = -1, frame = 0;
    tweenValue(1, 0.1f).onComplete([&] {
        second = tweens.number({}, 0, 1, 0.15f, [](float) {}).onComplete([&] { doneAt = frame; });
    });
    for (frame = 1; frame <= 40; ++frame) frames(1);
    // The first one completes at update 7 (made before update 1); the second 9 updates later.
    EXPECT_EQ(doneAt, 16);
}

TEST_F(TweenTest, DefaultCurveIsOutQuadAndLinearIsLinear) {
    tweenValue(8, 1.0f);
    frames(31);  // half way
    EXPECT_NEAR(value, 8 * 0.75f, 1e-4f);

    tweens.killTarget(&value);
    value = 0;
    tweenValue(8, 1.0f).setEase(Ease::Linear);
    frames(31);
    EXPECT_NEAR(value, 4, 1e-4f);
}

TEST_F(TweenTest, StartIsReadAfterTheDelay) {
    value = 1;
    tweenValue(11, 0.5f).setDelay(0.25f).setEase(Ease::Linear);
    frames(1 + 10);
    EXPECT_EQ(value, 1);  // still waiting
    value = 5;            // changed by someone else during the delay
    frames(5 + 15);       // delay over, half way
    EXPECT_NEAR(value, 8, 1e-4f);
    frames(15);
    EXPECT_EQ(value, 11);
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStart) {
    value = 3;
    auto h = tweenValue(-5, 0.5f).setRelative();
    EXPECT_EQ(framesUntilDone(h), 31);
    EXPECT_EQ(value, -2);
}

TEST_F(TweenTest, ZeroDurationWritesItsEndAtItsFirstUpdate) {
    int completions = 0;
    auto h = tweenValue(4, 0).onComplete([&] { ++completions; });
    frames(1);
    EXPECT_EQ(value, 0);
    frames(1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.isActive());
}

// Three cycles of 0→10 over 0.4 s (24 frames), Linear. Each row: a quarter into the second cycle,
// right after its end, and after the last.
TEST_F(TweenTest, LoopModes) {
    struct Case {
        LoopMode mode;
        float quarterIntoSecond, afterSecond, final;
    };
    const Case cases[] = {
        {LoopMode::Restart, 2.5f, 0.0f, 10.0f},
        {LoopMode::Yoyo, 7.5f, 0.0f, 10.0f},
        {LoopMode::Incremental, 12.5f, 20.0f, 30.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        value = 0;
        int steps = 0, completions = 0;
        auto h = tweenValue(10, 0.4f)
                     .setEase(Ease::Linear)
                     .setLoops(3, c.mode)
                     .onStepComplete([&] { ++steps; })
                     .onComplete([&] { ++completions; });
        frames(1 + 24 + 6);
        EXPECT_NEAR(value, c.quarterIntoSecond, 1e-3f);
        EXPECT_EQ(steps, 1);
        frames(18);
        EXPECT_NEAR(value, c.afterSecond, 1e-3f);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(framesUntilDone(h), 24);
        EXPECT_EQ(value, c.final);
        EXPECT_EQ(steps, 3);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, StepCompleteCountsCycles) {
    struct Case {
        int loops, steps;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.loops);
        int steps = 0, completions = 0;
        auto h = tweenValue(1, 0.1f)
                     .setLoops(c.loops, LoopMode::Restart)
                     .onStepComplete([&] { ++steps; })
                     .onComplete([&] { EXPECT_EQ(steps, c.steps); ++completions; });
        framesUntilDone(h);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(completions, 1);
    }
}

TEST_F(TweenTest, EndlessYoyoNeverCompletes) {
    value = 1;
    int steps = 0;
    bool completed = false;
    float lowest = 1, highest = 0;
    auto h = tweenValue(0.3f, 0.1f)
                 .setLoops(-1, LoopMode::Yoyo)
                 .onUpdate([&] { lowest = std::min(lowest, value); highest = std::max(highest, value); })
                 .onStepComplete([&] { ++steps; })
                 .onComplete([&] { completed = true; });
    frames(1 + 600);
    EXPECT_TRUE(h.isActive());
    EXPECT_FALSE(completed);
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(value, 1.0f);  // an even number of 0.1 s halves: back at the start
    EXPECT_EQ(lowest, 0.3f);
    EXPECT_EQ(highest, 1.0f);
}

TEST_F(TweenTest, KillStopsWhereItStands) {
    bool completed = false;
    auto h = tweenValue(10, 1.0f).onComplete([&] { completed = true; });
    frames(20);
    h.kill();
    const float stopped = value;
    EXPECT_GT(stopped, 0);
    EXPECT_FALSE(h.isActive());
    frames(100);
    EXPECT_EQ(value, stopped);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, KillTargetCountsAndLeavesOtherTargets) {
    float other = 0;
    tweenValue(1, 1);
    tweenValue(2, 1).setDelay(3);
    tweens.toFloat(&other, {}, [&] { return other; }, [&](float v) { other = v; }, 5, 0.5f);
    EXPECT_EQ(tweens.countTarget(&value), 2);
    EXPECT_EQ(tweens.killTarget(&value), 2);
    EXPECT_EQ(tweens.killTarget(&value), 0);
    // Plain numbers have no target; an empty reference handed to killTarget leaves them running.
    float number = 0;
    tweens.number({}, 0, 1, 0.5f, [&](float v) { number = v; });
    EXPECT_EQ(tweens.killTarget(nullptr), 0);
    frames(40);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(other, 5);
    EXPECT_EQ(number, 1);
}

TEST_F(TweenTest, KillFromInsideCallbacks) {
    // Its own onUpdate kills the tween: no further writes, no completion.
    int updates = 0;
    bool completed = false;
    TweenHandle self;
    self = tweenValue(10, 1.0f).onUpdate([&] { if (++updates == 3) self.kill(); }).onComplete([&] { completed = true; });
    frames(100);
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(completed);

    // One tween's callback kills another, later and earlier in the update order.
    float a = 0, b = 0;
    int aUpdates = 0, bUpdates = 0;
    TweenHandle tb;
    auto ta = tweens.toFloat(&a, {}, [&] { return a; }, [&](float v) { a = v; }, 1, 1.0f).onUpdate([&] {
        if (++aUpdates == 3) tb.kill();
    });
    tb = tweens.toFloat(&b, {}, [&] { return b; }, [&](float v) { b = v; }, 1, 1.0f).onUpdate([&] { ++bUpdates; });
    frames(1 + 10);
    EXPECT_EQ(bUpdates, 2);  // killed in the third frame before its turn came
    EXPECT_FALSE(tb.isActive());
    EXPECT_TRUE(ta.isActive());
    const float bStopped = b;

    TweenHandle earlier;
    int earlierUpdates = 0;
    earlier = tweens.toFloat(&a, {}, [&] { return a; }, [&](float v) { a = v; }, 0, 1.0f).onUpdate([&] {
        ++earlierUpdates;
    });
    tweens.number({}, 0, 1, 1.0f, [&](float) {}).onUpdate([&] {
        if (earlierUpdates == 3) earlier.kill();
    });
    frames(1 + 10);
    EXPECT_EQ(earlierUpdates, 3);
    EXPECT_EQ(b, bStopped);

    // killAll and clear from inside a callback are safe too.
    tweenValue(1, 1.0f).onUpdate([&] { tweens.clear(); });
    tweenValue(1, 1.0f);
    frames(3);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, CallbacksMayReplaceThemselves) {
    int first = 0, second = 0;
    TweenHandle h;
    h = tweenValue(1, 1.0f).onUpdate([&] {
        ++first;
        h.onUpdate([&] { ++second; });
    });
    frames(11);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 9);
}

TEST_F(TweenTest, EmptyAndStaleHandlesDoNothing) {
    TweenHandle empty;
    EXPECT_FALSE(empty.isActive());
    empty.kill();
    empty.setEase(Ease::Linear).setDelay(1).setLoops(3).onComplete([] { FAIL(); });

    auto old = tweenValue(1, 0.1f);
    framesUntilDone(old);
    // Its slot is reused by the next tween; the old handle must not reach it.
    bool completed = false;
    auto fresh = tweenValue(2, 0.1f).onComplete([&] { completed = true; });
    old.kill();
    old.setDelay(100).onComplete([] { FAIL(); });
    EXPECT_FALSE(old.isActive());
    EXPECT_TRUE(fresh.isActive());
    framesUntilDone(fresh);
    EXPECT_TRUE(completed);
    EXPECT_EQ(value, 2);
}

TEST_F(TweenTest, RealTimeRunsWhileTimeIsStopped) {
    float scaled = 0, real = 0;
    tweens.number({}, 0, 1, 0.5f, [&](float v) { scaled = v; });
    auto h = tweens.number({}, 0, 1, 0.5f, [&](float v) { real = v; }).setRealTime();
    for (int i = 0; i < 31; ++i) tweens.update(0.0f, kDt);  // time scale 0
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(tweens.activeCount(), 1);
}

TEST_F(TweenTest, NumberVec3AndColor) {
    std::vector<float> seen;
    tweens.number({}, 10, 20, 0.05f, [&](float v) { seen.push_back(v); }).setEase(Ease::Linear);
    Vec3 p{1, 2, 3};
    tweens.toVec3(&p, {}, [&] { return p; }, [&](Vec3 v) { p = v; }, {4, 5, 6}, 0.1f);
    Color c{1, 1, 1, 1};
    tweens.toColor(&c, {}, [&] { return c; }, [&](Color v) { c = v; }, {0, 0.5f, 1, 0.3f}, 0.1f).setEase(Ease::Linear);
    frames(4);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 10 + 10.0f / 3, 1e-3f);
    EXPECT_EQ(seen[2], 20);
    EXPECT_NEAR(c.a, 0.65f, 1e-4f);
    EXPECT_EQ(c.g, 0.75f);
    frames(4);
    EXPECT_EQ(p, Vec3(4, 5, 6));
    EXPECT_EQ(c, Color(0, 0.5f, 1, 0.3f));
}

TEST_F(TweenTest, DeadOwnerDropsTheTweenSilently) {
    ObjectRegistry registry;
    const ObjectId id = registry.allocate();
    const Life owner{&registry, id};
    bool called = false;
    auto h = tweenValue(10, 1.0f);
    tweens.toFloat(&value, owner, [&] { return value; }, [&](float v) { value = v; called = true; }, 50, 1.0f)
        .onComplete([&] { called = true; });
    frames(10);
    EXPECT_TRUE(called);
    h.kill();
    called = false;
    registry.release(id);
    const float before = value;
    frames(100);
    EXPECT_FALSE(called);
    EXPECT_EQ(value, before);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ShortestRotationTakesTheNearWay) {
    struct Case {
        float from, to, end;
    };
    for (const Case c : {Case{350, 10, 370}, Case{10, 350, -10}, Case{30, -450, -90}, Case{0, 180, 180}}) {
        value = c.from;
        auto h = tweenValue(c.to, 0.1f).setShortestRotation();
        framesUntilDone(h);
        EXPECT_FLOAT_EQ(value, c.end) << c.from << " to " << c.to;
    }
}

TEST_F(TweenTest, ManyTweensAndTheirRecycling) {
    // More than the default pool at once, then again: everything still runs and completes.
    for (int round = 0; round < 2; ++round) {
        std::vector<float> values(500, 0.0f);
        int completions = 0;
        for (float& v : values)
            tweens.toFloat(&v, {}, [&v] { return v; }, [&v](float x) { v = x; }, 1, 0.1f)
                .onComplete([&completions] { ++completions; });
        EXPECT_EQ(tweens.activeCount(), 500);
        frames(8);
        EXPECT_EQ(completions, 500);
        EXPECT_EQ(tweens.activeCount(), 0);
        for (float v : values) EXPECT_EQ(v, 1);
    }
    tweens.init();  // harmless again
    EXPECT_EQ(tweens.activeCount(), 0);
}
