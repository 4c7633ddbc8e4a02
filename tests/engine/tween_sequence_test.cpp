// Sequences: tweens one after another, loop modes, cycle callbacks, killing and renewing.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/tween/TweenManager.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class SequenceTest : public ::testing::Test {
protected:
    Random random{3};
    TweenManager tweens{random};
    float value = 0;

    TweenHandle linear(float end, float duration) {
        return tweens.toFloat(&value, {}, [this] { return value; }, [this](float v) { value = v; }, end, duration)
            .setEase(Ease::Linear);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tweens.update(kDt, kDt);
    }
};

}  // namespace

TEST_F(SequenceTest, PlaysItsTweensOneAfterAnother) {
    int completedAt = -1, frame = 0;
    auto first = linear(10, 0.5f);
    auto second = linear(4, 0.25f).setDelay(0.25f);
    auto seq = tweens.sequence();
    seq.append(first).append(second).onComplete([&] { completedAt = frame; }).play();
    EXPECT_EQ(tweens.activeCount(), 1);  // the sequence, its tweens included

    auto run = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++frame;
            frames(1);
        }
    };
    run(1 + 15);
    EXPECT_NEAR(value, 5, 1e-3f);  // the tween is advanced once per frame, by the sequence only
    run(15);
    EXPECT_EQ(value, 10);
    run(15);
    EXPECT_EQ(value, 10);  // the second tween's delay
    run(8);
    EXPECT_NEAR(value, 10 - 6 * (8.0f / 15), 1e-3f);  // started from where the first one ended
    run(7);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(completedAt, 1 + 60);
    EXPECT_FALSE(seq.isActive());
    EXPECT_FALSE(first.isActive());
}

// Two cycles of a sequence with one 0→10 tween over 0.5 s: a fifth into the second cycle.
TEST_F(SequenceTest, LoopModes) {
    struct Case {
        LoopMode mode;
        float fifthIntoSecond, final;
    };
    const Case cases[] = {
        {LoopMode::Restart, 2, 10},
        {LoopMode::Yoyo, 8, 0},
        {LoopMode::Incremental, 12, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        value = 0;
        int steps = 0, completions = 0;
        auto seq = tweens.sequence();
        seq.append(linear(10, 0.5f)).setLoops(2, c.mode).onStepComplete([&] { ++steps; }).onComplete([&] {
            ++completions;
        });
        frames(1 + 30 + 6);
        EXPECT_NEAR(value, c.fifthIntoSecond, 1e-3f);
        EXPECT_EQ(steps, 1);
        frames(24);
        EXPECT_EQ(value, c.final);
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(seq.isActive());
    }
}

TEST_F(SequenceTest, RestartRewindsEveryTweenInReverse) {
    // Two tweens of the same value: at the start of the second cycle the first one's start wins.
    value = 1;
    std::vector<float> atCycleStart;
    auto seq = tweens.sequence();
    seq.append(linear(5, 0.1f)).append(linear(9, 0.1f)).setLoops(3, LoopMode::Restart);
    frames(1 + 12 + 1);
    EXPECT_NEAR(value, 1 + 4.0f / 6, 1e-3f);
    frames(11 + 12);
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(seq.isActive());
}

TEST_F(SequenceTest, IncrementalLapsKeepAddingAndYoyoComesBack) {
    // A relative child: each cycle adds its change again, as the runner's lap does.
    value = 30;
    auto lap = tweens.sequence();
    lap.append(linear(-360, 0.5f).setRelative()).setLoops(3, LoopMode::Incremental);
    frames(1 + 90);
    EXPECT_EQ(value, 30 - 3 * 360);

    value = 0;
    float highest = 0;
    auto swing = tweens.sequence();
    swing.append(linear(6, 0.1f).onUpdate([&] { highest = std::max(highest, value); }))
        .append(linear(8, 0.1f))
        .setLoops(4, LoopMode::Yoyo);
    frames(1 + 12 + 3);
    EXPECT_NEAR(value, 7, 1e-3f);  // back half way through the second tween
    frames(9);
    EXPECT_EQ(value, 0);
    frames(12);
    EXPECT_EQ(value, 8);
    frames(12);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(highest, 6);
    EXPECT_FALSE(swing.isActive());
}

TEST_F(SequenceTest, EndlessLoopsCallBackEveryCycle) {
    int steps = 0;
    bool completed = false;
    auto seq = tweens.sequence();
    seq.append(linear(1, 0.25f)).setLoops(-1).onStepComplete([&] { ++steps; }).onComplete([&] { completed = true; });
    frames(1 + 15 * 20);
    EXPECT_EQ(steps, 20);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(seq.isActive());
}

// The ring's renewal: each cycle's callback kills this sequence and builds the next one, so the
// second (backward) cycle of a yoyo never plays and exactly one sequence is left running.
TEST_F(SequenceTest, RenewingFromItsOwnStepCompleteLeavesOneSequence) {
    SequenceHandle current;
    int renewals = 0;
    float lowestStep = 1e9f, previous = 0;
    std::function<void()> renew = [&] {
        current.kill();
        ++renewals;
        current = tweens.sequence();
        current.append(linear(10, 0.2f).setRelative()).setLoops(2, LoopMode::Yoyo).onStepComplete([&] { renew(); });
    };
    renew();
    renew();  // twice in a row: still one
    EXPECT_EQ(tweens.activeCount(), 1);
    // Each step: 12 frames, then its callback builds the next, which starts with the next frame.
    for (int i = 0; i < 1 + 12 * 9; ++i) {
        frames(1);
        lowestStep = std::min(lowestStep, value - previous);
        previous = value;
    }
    EXPECT_GE(lowestStep, 0.0f);  // never swings back
    EXPECT_EQ(renewals, 2 + 9);
    EXPECT_NEAR(value, 90, 1e-3f);
    EXPECT_EQ(tweens.activeCount(), 1);
    EXPECT_TRUE(current.isActive());
}

TEST_F(SequenceTest, KillStopsItsTweens) {
    bool called = false;
    auto child = linear(10, 1.0f).onComplete([&] { called = true; });
    auto seq = tweens.sequence();
    seq.append(child).onStepComplete([&] { called = true; }).onComplete([&] { called = true; });
    frames(20);
    seq.kill();
    const float stopped = value;
    EXPECT_FALSE(seq.isActive());
    EXPECT_FALSE(child.isActive());
    frames(100);
    EXPECT_EQ(value, stopped);
    EXPECT_FALSE(called);
    seq.kill();  // killing an ended sequence is harmless
}

TEST_F(SequenceTest, AppendedTweensAreNotStandaloneAnyMore) {
    auto child = linear(10, 1.0f);
    auto seq = tweens.sequence();
    seq.append(child);
    EXPECT_EQ(tweens.killTarget(&value), 0);  // kill-by-target leaves sequences alone
    auto other = tweens.sequence();
    other.append(child);  // already taken: ignored
    frames(1 + 60);
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(seq.isActive());
    frames(1);
    EXPECT_FALSE(other.isActive());  // empty: completes at once
}

TEST_F(SequenceTest, DroppedWhenATweensOwnerDies) {
    ObjectRegistry registry;
    const ObjectId id = registry.allocate();
    bool called = false;
    float other = 0;
    auto seq = tweens.sequence();
    seq.append(linear(10, 0.5f))
        .append(tweens.toFloat(&other, Life{&registry, id}, [&] { return other; }, [&](float v) { other = v; }, 1, 0.5f))
        .onStepComplete([&] { called = true; })
        .onComplete([&] { called = true; });
    frames(10);
    registry.release(id);
    const float stopped = value;
    frames(100);
    EXPECT_FALSE(seq.isActive());
    EXPECT_EQ(value, stopped);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(called);
}

TEST_F(SequenceTest, RealTimeSequence) {
    auto seq = tweens.sequence();
    seq.append(linear(1, 0.5f)).setRealTime();
    for (int i = 0; i < 31; ++i) tweens.update(0.0f, kDt);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(seq.isActive());
}
