#pragma once
// Runs every tween and sequence of the World. The World calls update() once per frame, after
// the routines and invocations and before the GUI pass, and clear() when a scene loads.
//
// Timing: a tween or sequence made during a frame (in a hook, a routine, or a tween callback)
// first advances at the update of the next frame, so one made at time T with duration d completes
// at the update where the clock reaches T + d (0.15 s at 60 Hz: nine frames later). The manager
// sees no frames, only updates: one made inside an update waits for the next update, one made
// between two updates skips the coming one, which belongs to the frame it was made in. (So one
// made after the tween step, in a GUI hook or a scene load, starts a frame late.) Time is
// accumulated in double and a target within 1e-6 s counts as reached.
//
// Owners: every tween names the Life of the scene object it belongs to. When that object is gone
// at an update the tween is dropped silently: no write, no callback. A default Life{} means "no
// owner" and never drops the tween.
//
// Callbacks may create and kill tweens and sequences freely: new ones join at the next update,
// killed ones stop at once and their slots are recycled after the update. Slots are pooled, so
// running and creating tweens allocates nothing once the pool has grown: the getters, setters and
// callbacks are Callbacks, kept inside the slot (a capture that does not fit does not compile).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Random;

namespace tween_detail {
struct TweenSlot;
struct SequenceSlot;
struct ActiveEntry;
}  // namespace tween_detail

class TweenManager {
public:
    explicit TweenManager(Random& random);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Readies the pools with the default capacity and default settings (ease OutQuad, one cycle,
    /// no delay). Harmless to call again; tweens already running are left alone.
    void init();

    // Tweens of a value reached through a getter and a setter. `target` is the key that
    // killTarget() matches (usually the address of the component or transform written to);
    // the start value is read through `get` when the tween starts, after its delay.
    TweenHandle toFloat(const void* target, Life owner, Callback<float()> get, Callback<void(float)> set,
                        float end, float duration);
    TweenHandle toVec3(const void* target, Life owner, Callback<Vec3()> get, Callback<void(Vec3)> set,
                       Vec3 end, float duration);
    TweenHandle toColor(const void* target, Life owner, Callback<Color()> get, Callback<void(Color)> set,
                        Color end, float duration);
    // The same for a plain field the tween reads and writes directly (a colour's alpha, a
    // camera's size): the usual way, and the cheapest to run. `value` must stay valid while the
    // owner lives (it is usually a field of the owner's component); the start is read from it when
    // the tween starts.
    TweenHandle toFloat(const void* target, Life owner, float* value, float end, float duration);
    TweenHandle toVec3(const void* target, Life owner, Vec3* value, Vec3 end, float duration);
    TweenHandle toColor(const void* target, Life owner, Color* value, Color end, float duration);
    /// A plain number from `from` to `to`, handed to onValue at every update. Target key nullptr.
    TweenHandle number(Life owner, float from, float to, float duration, Callback<void(float)> onValue);

    /// A new, empty sequence; it starts playing at the next update.
    SequenceHandle sequence();

    /// Kills, without completing, every tween of this target that is not part of a sequence.
    /// Returns how many were running. A null target matches nothing.
    int killTarget(const void* target);
    /// How many tweens of this target are running outside sequences.
    int countTarget(const void* target) const;
    /// Kills every tween and sequence, without completing.
    void killAll();
    /// Kills everything and hands every slot back to the pool (scene load).
    void clear();
    /// Running tweens and sequences; a sequence counts once, with its tweens.
    int activeCount() const;

    void update(float scaledDt, float unscaledDt);

    /// The generator the shakes draw from (the World's shared one).
    Random& random() { return random_; }

private:
    friend class TweenHandle;
    friend class SequenceHandle;
    using TweenSlot = tween_detail::TweenSlot;
    using SequenceSlot = tween_detail::SequenceSlot;

    using Entry = tween_detail::ActiveEntry;

    /// The slot a handle names, while it runs; read-only, so that every change goes through
    /// editTween and the held entry is handed back first.
    const TweenSlot* liveTween(std::uint32_t index, std::uint32_t generation) const;
    /// liveTween for a change through the handle: a tween advanced from its entry is handed back
    /// to its slot first, so that the next update reads the change.
    TweenSlot* editTween(std::uint32_t index, std::uint32_t generation);
    void letGo(Entry& entry);
    /// The tween a held entry advances: its own slot, or its sequence's one tween.
    TweenSlot& heldTween(const Entry& entry) const;
    /// Lets go of the entry of a held sequence, if it is one.
    void letGoSequence(std::uint32_t index);
    const SequenceSlot* liveSequence(std::uint32_t index, std::uint32_t generation) const;
    /// liveSequence for a change through the handle, with the sequence handed back to its slots.
    SequenceSlot* editSequence(std::uint32_t index, std::uint32_t generation);
    /// Writes a held Vec3 or Color entry's value at t seconds after its delay (directly or through
    /// the setter).
    void writeHeld(const Entry& entry, double t);
    std::uint32_t newTween(const void* target, Life owner, float duration);
    void append(SequenceSlot& sequence, std::uint32_t sequenceIndex, TweenHandle tween);
    void killSequence(SequenceSlot& sequence);
    void releaseTween(std::uint32_t index);
    void releaseSequence(std::uint32_t index);
    void releaseFinished();
    void grow(std::size_t tweens, std::size_t sequences);

    Random& random_;
    std::vector<std::unique_ptr<TweenSlot>> tweens_;  // owned through pointers: slots never move
    std::vector<std::uint32_t> freeTweens_;
    std::vector<std::unique_ptr<SequenceSlot>> sequences_;
    std::vector<std::uint32_t> freeSequences_;
    std::vector<Entry> active_;  // in creation order; what update() walks
    std::uint64_t updateCount_ = 0;
    // Set wherever a tween or sequence ends, is killed or joins a sequence (and by any change
    // through a handle): only then does the sweep after an update have entries to drop; otherwise
    // it would read every slot only to keep them all.
    bool sweep_ = false;
    bool updating_ = false;
};

}  // namespace engine
