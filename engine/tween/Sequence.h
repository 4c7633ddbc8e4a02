#pragma once
// A handle to a sequence: tweens played one after another as one timeline, with loops of its own.
//
//     auto lap = tweens.sequence();
//     lap.append(localRotate(pivot, {0, 0, 360}, 5, RotateMode::FastBeyond360).setRelative().setEase(Ease::Linear))
//        .setLoops(1, LoopMode::Incremental)
//        .onStepComplete([this] { startNextLap(); });
//
// A sequence starts playing by itself at the next tween update; play() is there for readability.
// Like TweenHandle, an empty or stale handle makes every call a no-op.
#include <cstdint>

#include "engine/core/Callback.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenManager;

class SequenceHandle {
public:
    SequenceHandle() = default;

    /// The sequence exists and has neither completed nor been killed.
    bool isActive() const;
    /// Stops the sequence and all its tweens where they stand, without completing. Safe from
    /// inside any callback, the sequence's own onStepComplete included.
    void kill();

    /// The tween plays after the ones appended before it (its delay, then its duration and loops)
    /// and is no longer advanced on its own. Ignored once the sequence has started playing, and
    /// for a tween that is already in a sequence.
    SequenceHandle& append(TweenHandle tween);
    /// Restart rewinds every tween to its start value each cycle, Yoyo plays every other cycle
    /// backwards, Incremental shifts every tween by its own change each cycle.
    SequenceHandle& setLoops(int loops, LoopMode mode = LoopMode::Restart);
    /// Advances on real (unscaled) time.
    SequenceHandle& setRealTime(bool realTime = true);
    /// At the end of each loop cycle, the last one included (before onComplete).
    SequenceHandle& onStepComplete(Callback<void()> fn);
    SequenceHandle& onComplete(Callback<void()> fn);
    /// Nothing to do: sequences start on their own. Kept so that building code reads naturally.
    SequenceHandle& play() { return *this; }

    bool operator==(const SequenceHandle&) const = default;

private:
    friend class TweenManager;
    SequenceHandle(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
