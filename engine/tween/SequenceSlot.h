#pragma once
// Internal to the tween library: the pooled record behind a SequenceHandle, and how a sequence
// plays its tweens. Not part of the interface; include TweenManager.h instead.
#include <cstdint>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/tween/TweenSlot.h"

namespace engine::tween_detail {

struct SequenceChild {
    std::uint32_t tween;
    double offset = 0;  // start within one cycle of the sequence, seconds
    double span = 0;
};

struct SequenceSlot {
    std::uint32_t generation = 0;
    SlotState state = SlotState::Free;
    std::vector<SequenceChild> children;  // capacity kept across reuse
    int loops = 1;
    LoopMode loopMode = LoopMode::Restart;
    bool realTime = false;
    Callback<void()> onStepComplete, onComplete;

    std::uint64_t bornAt = 0;  // first advances at an update counted after this one
    bool laidOut = false;      // offsets computed, appending closed
    double cycleLength = 0;
    double cycleTime = 0;  // seconds into the current cycle
    int cyclesDone = 0;
    std::uint32_t entry = 0;  // where the manager's list of running tweens holds this one

    void reset();
    bool live() const { return state == SlotState::Live; }
};

/// Marks the sequence and its tweens Over.
void killSequence(SequenceSlot& sequence, TweenPool& pool);
/// Drops the sequence silently when the owner of one of its tweens is gone; otherwise advances
/// it by dt seconds, cycle by cycle, firing the tweens' and its own callbacks.
void advanceSequence(SequenceSlot& sequence, TweenPool& pool, double dt);
/// hold() for a live sequence laid out with exactly one tween, which it plays forwards and which
/// qualifies for hold() but for being inside the sequence; the entry then advances both.
bool holdSequence(ActiveEntry& entry, const SequenceSlot& sequence, const TweenPool& pool);

}  // namespace engine::tween_detail
