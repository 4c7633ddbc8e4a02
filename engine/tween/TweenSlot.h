#pragma once
// Internal to the tween library: the pooled record behind a TweenHandle, and how one tween plays. Not part of the interface; include TweenManager.h instead.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine::tween_detail {

/// A float, a Vec3 or a Color, as up to four components.
struct Value4 {
    std::array<float, 4> v{};
};

enum class ValueKind : std::uint8_t { Float, Vec3, Color };
enum class SlotState : std::uint8_t {
    Free,  // in the pool
    Live,  // running or waiting for its delay
    Over,  // completed or killed; handed back to the pool after the update
};

/// Moves the callback out while it runs, so that it may safely replace itself through its handle.
inline void fire(Callback<void()>& callback) {
    if (!callback) return;
    Callback<void()> running = std::move(callback);
    running();
    if (!callback) callback = std::move(running);
}

struct TweenSlot {
    std::uint32_t generation = 0;
    SlotState state = SlotState::Free;
    ValueKind kind = ValueKind::Float;

    const void* target = nullptr;
    Life owner;
    // The value itself (a float, Vec3 or Color as the kind says) when the tween was made with a
    // pointer to it; otherwise null and the getter and setter at the end are used.
    void* direct = nullptr;

    // Settings.
    Value4 endSetting;  // as given: the end, or the change when relative
    float duration = 0;
    float delay = 0;
    Ease ease = Ease::Unset;
    int loops = 1;
    LoopMode loopMode = LoopMode::Restart;
    bool relative = false;
    bool realTime = false;
    bool shortestRotation = false;
    bool fixedStart = false;  // number(): the start is given, not read

    // Progress.
    std::uint64_t bornAt = 0;  // first advances at an update counted after this one
    std::int32_t sequence = -1;  // owning sequence slot, or -1 when standalone
    bool started = false;        // start value read
    bool finished = false;       // all cycles played (inside a sequence: in this sequence cycle)
    double position = 0;         // seconds since the tween began, delay included
    int cyclesDone = 0;
    Value4 start, end, change;
    std::uint32_t entry = 0;  // where the manager's list of running tweens holds this one, if it does

    // Last, after what every update reads: they are large (their captures are kept in place).
    Callback<float()> getFloat;
    Callback<void(float)> setFloat;
    Callback<Vec3()> getVec3;
    Callback<void(Vec3)> setVec3;
    Callback<Color()> getColor;
    Callback<void(Color)> setColor;
    Callback<void()> onUpdate, onStepComplete, onComplete;

    void reset();
    bool ownerAlive() const { return owner.registry == nullptr || owner.alive(); }
    bool live() const { return state == SlotState::Live; }
    int components() const { return kind == ValueKind::Float ? 1 : kind == ValueKind::Vec3 ? 3 : 4; }
    /// Number of cycles; an endless tween reports -1 on its own and 1 inside a sequence.
    int cycles() const;
    /// Length of the whole tween inside a sequence: delay plus all its cycles.
    double span() const;
};

/// Reads the start value, resolves relative and shortest-rotation ends.
void startTween(TweenSlot& slot);
/// Writes the value through the setter (no callback).
void write(TweenSlot& slot, const Value4& value);
/// The value at a position (seconds since the tween began, delay included), for a started tween.
Value4 valueAtPosition(const TweenSlot& slot, double position);
/// Advances the tween to a later position: starts it after its delay, writes, and fires
/// onUpdate, onStepComplete and onComplete as cycles end. Returns early as soon as a callback has
/// killed the tween. A standalone tween is marked Over before its onComplete runs; a tween inside
/// a sequence is only marked finished.
void playTo(TweenSlot& slot, double position);

/// One element of the manager's list of running tweens and sequences, walked in order at every
/// update. For a tween without onUpdate that is in the middle of a cycle it also holds all that
/// the rest of the cycle needs ("held"), so that the update advances it from here: it writes the
/// same values as playTo would, directly or through the slot's setter. A sequence of one such
/// tween, playing forwards, is held the same way: the entry then stands for the sequence's play
/// head and its tween's position at once (they are equal while it plays forwards).
struct ActiveEntry {
    std::uint32_t index = 0;  // the tween or sequence slot
    float delay = 0;          // valid while held, like everything after `held`
    bool isSequence = false;
    bool held = false;
    bool realTime = false;
    bool backwards = false;  // a Yoyo cycle playing from the end to the start
    ValueKind kind = ValueKind::Float;
    float* value = nullptr;  // a float written directly; null: through the slot (a setter, a Vec3, a Color)
    EaseFunction curve = nullptr;
    Life owner;
    double position = 0;  // the slot's own position (and a sequence's play head) is stale while held
    double cycleStart = 0;  // seconds after the delay at which the current cycle began
    double duration = 0;
    // Seconds after the delay from which the cycle counts as ended (a sequence's: a little before
    // its own cycle ends as well).
    double limit = 0;
    float from = 0, change = 0;  // of a float; a Vec3's or a Color's are read from the slot
};

/// Fills the held part of the entry and returns true when the tween qualifies: live, standalone,
/// started, written directly or by a setter, no onUpdate, a Restart or Yoyo cycle under way.
bool hold(ActiveEntry& entry, const TweenSlot& slot);
/// hold() but for the standalone test, and leaving the entry's clock (realTime) to the caller.
bool holdCycle(ActiveEntry& entry, const TweenSlot& slot);

/// Seconds after the delay at a position, where within the time epsilon of the delay counts as on it.
inline double sinceDelay(double position, float delay) {
    const double t = position - delay;
    return t < kTimeEpsilon ? 0.0 : t;
}

/// The eased progress of a held tween t seconds after its delay, t below entry.limit.
inline double heldAmount(const ActiveEntry& e, double t) {
    double into = t - e.cycleStart;
    if (into < kTimeEpsilon) into = 0;
    const double f = into / e.duration;
    return evaluateCurve(e.curve, static_cast<float>(e.backwards ? 1.0 - f : f));
}

/// The value of a held float tween t seconds after its delay, t below entry.limit; what playTo writes.
inline float heldValue(const ActiveEntry& e, double t) {
    return e.from + static_cast<float>(e.change * heldAmount(e, t));
}

/// The manager's slots, owned through pointers so that a slot never moves while the pool grows.
using TweenPool = std::vector<std::unique_ptr<TweenSlot>>;

}  // namespace engine::tween_detail
