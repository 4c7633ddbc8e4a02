#pragma once
// A handle to one running tween. Tweens are made by the TweenManager (toFloat, toVec3, toColor,
// number) or by the builders in TransformTweens.h, then shaped with the chainable setters:
//
//     tweens.toFloat(&sprite, sprite.life(), getAlpha, setAlpha, 0.3f, 0.1f)
//         .setLoops(-1, LoopMode::Yoyo)
//         .onComplete([this] { ... });
//
// The handle is a small value (manager, slot, generation). It reads as inactive once the tween has
// completed or been killed, and every call on an empty or stale handle does nothing.
#include <cstdint>

#include "engine/core/Callback.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenManager;

/// How the cycles of a looping tween or sequence follow each other.
enum class LoopMode : int {
    Restart = 0,      // every cycle plays from the start value again
    Yoyo = 1,         // every other cycle plays backwards, from the end to the start
    Incremental = 2,  // every cycle starts where the last one ended and adds the same change
};

class TweenHandle {
public:
    TweenHandle() = default;

    /// The tween exists and has neither completed nor been killed.
    bool isActive() const;
    /// Stops the tween where it stands: no further writes, no completion, no callbacks.
    void kill();

    // Settings. Meant for a tween that has not started yet (they are read when it starts, after
    // its delay); the ease and the callbacks may also be changed while it runs.
    TweenHandle& setEase(Ease ease);
    TweenHandle& setDelay(float seconds);
    /// Number of cycles: -1 (or any negative) endless; 0 and 1 both mean one cycle. Inside a
    /// sequence an endless tween plays one cycle.
    TweenHandle& setLoops(int loops, LoopMode mode = LoopMode::Restart);
    /// The end value given at creation is added to the start value read when the tween starts.
    TweenHandle& setRelative(bool relative = true);
    /// Advances on real (unscaled) time, so it keeps running while the time scale is 0.
    /// Ignored inside a sequence, which keeps its own clock.
    TweenHandle& setRealTime(bool realTime = true);
    /// For a float tween of an angle in degrees: when it starts, the end is moved by whole turns to
    /// lie at most 180 degrees from the start, so the tween takes the shortest way round.
    TweenHandle& setShortestRotation(bool shortest = true);

    // Callbacks, all optional. A callback may create or kill any tween or sequence, this one too.
    /// After every write of a value.
    TweenHandle& onUpdate(Callback<void()> fn);
    /// At the end of each loop cycle, the last one included (before onComplete).
    TweenHandle& onStepComplete(Callback<void()> fn);
    /// When all loops have played. An endless tween never completes.
    TweenHandle& onComplete(Callback<void()> fn);

    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenManager;
    friend class SequenceHandle;
    TweenHandle(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}

    TweenManager* manager_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
