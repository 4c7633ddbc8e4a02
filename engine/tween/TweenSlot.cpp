/*
 * Plays a single tween: finds its start value, works out its end and change, and writes eased
 * values as its position moves on. playTo drives this: once the delay has passed it calls
 * startTween, then goes through the cycles, writing and firing callbacks until the position lies
 * inside a cycle or the tween finishes. valueAtPosition works out a value without changing the
 * slot. hold and holdCycle copy what the rest of a cycle needs into an ActiveEntry, under the same
 * time limits as playTo. The interpolation rests on start and change, so startTween has to come
 * first.
 */
#include "engine/tween/TweenSlot.h"

#include <algorithm>
#include <cmath>

namespace engine::tween_detail {
namespace {

// The pointer wins over the getter; with neither, the value stays all zeros.
Value4 read(const TweenSlot& s) {
    Value4 r;
    switch (s.kind) {
        case ValueKind::Float:
            if (s.direct)
                r.v[0] = *static_cast<const float*>(s.direct);
            else if (s.getFloat)
                r.v[0] = s.getFloat();
            break;
        case ValueKind::Vec3:
            if (s.direct || s.getVec3) {
                const Vec3 p = s.direct ? *static_cast<const Vec3*>(s.direct) : s.getVec3();
                r.v = {p.x, p.y, p.z, 0};
            }
            break;
        case ValueKind::Color:
            if (s.direct || s.getColor) {
                const Color c = s.direct ? *static_cast<const Color*>(s.direct) : s.getColor();
                r.v = {c.r, c.g, c.b, c.a};
            }
            break;
    }
    return r;
}

/// start + change * amount, component by component.
Value4 along(const TweenSlot& s, double amount) {
    Value4 r;
    for (int i = 0; i < s.components(); ++i)
        r.v[i] = s.start.v[i] + static_cast<float>(s.change.v[i] * amount);
    return r;
}

/// The value a fraction f into cycle c, eased.
Value4 valueInCycle(const TweenSlot& s, int c, double f) {
    switch (s.loopMode) {
        case LoopMode::Yoyo: {
            // Odd cycles run the curve itself in reverse: a quarter into cycle 1 evaluates the
            // ease at 0.75, so the way back mirrors the way out.
            const bool backwards = (c & 1) != 0;
            return along(s, evaluateEase(s.ease, static_cast<float>(backwards ? 1.0 - f : f)));
        }
        case LoopMode::Incremental:
            // Each finished cycle adds one whole change: with start 0 and change 10, an eased 0.5
            // in cycle 2 gives 10 * 2.5 = 25.
            return along(s, c + static_cast<double>(evaluateEase(s.ease, static_cast<float>(f))));
        case LoopMode::Restart:
            break;
    }
    return along(s, evaluateEase(s.ease, static_cast<float>(f)));
}

/// The value at the end of cycle c, exact rather than interpolated.
Value4 valueAtCycleEnd(const TweenSlot& s, int c) {
    switch (s.loopMode) {
        case LoopMode::Yoyo:
            return (c & 1) ? s.start : s.end;
        case LoopMode::Incremental:
            // Cycle 0 ends on the stored end, free of rounding; cycle 2 ends at start + 3 *
            // change.
            return c == 0 ? s.end : along(s, c + 1.0);
        case LoopMode::Restart:
            break;
    }
    return s.end;
}

}  // namespace

void TweenSlot::reset() {
    // The generation is the one field that outlives the reset; callbacks, owner and progress all
    // return to their defaults.
    const std::uint32_t keep = generation;
    *this = TweenSlot{};
    generation = keep;
}

int TweenSlot::cycles() const {
    if (loops < 0) return sequence >= 0 ? 1 : -1;
    return std::max(loops, 1);
}

double TweenSlot::span() const {
    // Negative delays and durations count as zero. A delay of 0.5 with three cycles of 2 seconds
    // spans 6.5.
    return static_cast<double>(std::max(delay, 0.0f)) +
           static_cast<double>(std::max(duration, 0.0f)) * std::max(cycles(), 1);
}

void startTween(TweenSlot& s) {
    s.started = true;
    // The start has to be known before the steps below, since relative and shortest-rotation ends
    // are both measured from it.
    if (!s.fixedStart) s.start = read(s);
    // Worked on as a copy, so that endSetting stays as given and a later start can resolve it
    // again from a new start value.
    Value4 e = s.endSetting;
    const int n = s.components();
    if (s.relative)
        for (int i = 0; i < n; ++i) e.v[i] += s.start.v[i];
    if (s.shortestRotation && s.kind == ValueKind::Float) {
        // From 350 to 10 the difference of -340 wraps to 20, so the end becomes 370; from 10 to
        // 350 it wraps to 340, then -20, and the end becomes -10. Exactly half a turn goes the
        // positive way.
        float turn = wrapDegrees(e.v[0] - s.start.v[0]);  // [0, 360)
        if (turn > 180.0f) turn -= 360.0f;
        e.v[0] = s.start.v[0] + turn;
    }
    s.end = e;
    for (int i = 0; i < n; ++i) s.change.v[i] = s.end.v[i] - s.start.v[i];
}

void write(TweenSlot& s, const Value4& value) {
    const auto& v = value.v;
    switch (s.kind) {
        case ValueKind::Float:
            if (s.direct)
                *static_cast<float*>(s.direct) = v[0];
            else if (s.setFloat)
                s.setFloat(v[0]);
            break;
        case ValueKind::Vec3:
            if (s.direct)
                *static_cast<Vec3*>(s.direct) = {v[0], v[1], v[2]};
            else if (s.setVec3)
                s.setVec3({v[0], v[1], v[2]});
            break;
        case ValueKind::Color:
            if (s.direct)
                *static_cast<Color*>(s.direct) = {v[0], v[1], v[2], v[3]};
            else if (s.setColor)
                s.setColor({v[0], v[1], v[2], v[3]});
            break;
    }
}

Value4 valueAtPosition(const TweenSlot& s, double position) {
    const double t = position - s.delay;
    if (t <= 0) return s.start;
    const int cycles = s.cycles();
    const double d = s.duration;
    // Too short to divide by, so the answer is the end of the last cycle, or of cycle 0 when
    // endless.
    if (d < kTimeEpsilon) return valueAtCycleEnd(s, std::max(cycles, 1) - 1);
    if (cycles > 0 && t >= cycles * d - kTimeEpsilon) return valueAtCycleEnd(s, cycles - 1);
    // With a duration of 2, t = 5 is cycle 2 at fraction 0.5.
    const double c = std::floor(t / d);
    return valueInCycle(s, static_cast<int>(c), t / d - c);
}

void playTo(TweenSlot& s, double position) {
    s.position = position;
    if (position < s.delay - kTimeEpsilon) return;
    if (!s.started) startTween(s);
    // Within the time epsilon past the delay or a cycle boundary counts as exactly on it, so a
    // cycle that begins on a frame begins on its exact start value.
    double t = position - s.delay;
    if (t < kTimeEpsilon) t = 0;
    const int cycles = s.cycles();
    // Durations below the time epsilon play as zero: every cycle ends at once (an endless one
    // plays a single cycle rather than spinning).
    const bool instant = s.duration < kTimeEpsilon;
    const double d = instant ? 0.0 : s.duration;
    // One pass per cycle, so a long step skips no callback: with a duration of 1, going from 0.5
    // to 2.5 ends cycles 0 and 1 before writing the middle of cycle 2.
    for (;;) {
        const double cycleEnd = (s.cyclesDone + 1) * d;
        if (!instant && t < cycleEnd - kTimeEpsilon) {
            double into = t - s.cyclesDone * d;
            // The cycle before may have ended up to the epsilon early, which leaves this slightly
            // negative.
            if (into < kTimeEpsilon) into = 0;
            const double f = into / d;
            write(s, valueInCycle(s, s.cyclesDone, f));
            fire(s.onUpdate);
            return;
        }
        write(s, valueAtCycleEnd(s, s.cyclesDone));
        fire(s.onUpdate);
        if (!s.live()) return;
        // Counted before onStepComplete runs, so the callback already sees this cycle as done.
        ++s.cyclesDone;
        fire(s.onStepComplete);
        if (!s.live()) return;
        if ((cycles > 0 && s.cyclesDone >= cycles) || (instant && cycles < 0)) {
            s.finished = true;
            if (s.sequence < 0) s.state = SlotState::Over;
            fire(s.onComplete);
            return;
        }
    }
}

bool holdCycle(ActiveEntry& e, const TweenSlot& s) {
    if (!s.live() || !s.started || s.finished || s.onUpdate) return false;
    switch (s.kind) {
        case ValueKind::Float:
            if (!(s.direct || s.setFloat)) return false;
            break;
        case ValueKind::Vec3:
            if (!(s.direct || s.setVec3)) return false;
            break;
        case ValueKind::Color:
            if (!(s.direct || s.setColor)) return false;
            break;
    }
    // heldAmount yields only the progress within a cycle, without the whole changes that
    // Incremental adds, and it divides by the duration.
    if (s.loopMode == LoopMode::Incremental || s.duration < kTimeEpsilon) return false;
    // Started and then given a longer delay: it waits again, writing nothing until then.
    if (s.position < s.delay - kTimeEpsilon) return false;
    const double d = s.duration;
    // The same threshold at which playTo ends the cycle, so a held entry never covers the cycle's
    // end, where callbacks are due.
    const double limit = (s.cyclesDone + 1) * d - kTimeEpsilon;
    if (sinceDelay(s.position, s.delay) >= limit) return false;  // this cycle ends at the next update
    // All tests come before this line, so a false return leaves the entry untouched.
    e.held = true;
    e.backwards = s.loopMode == LoopMode::Yoyo && (s.cyclesDone & 1) != 0;
    e.kind = s.kind;
    // A Vec3 or Color gets null here even when it has a direct pointer, as does a float with a
    // setter.
    e.value = s.kind == ValueKind::Float ? static_cast<float*>(s.direct) : nullptr;
    e.curve = easeFunction(s.ease);
    e.owner = s.owner;
    e.position = s.position;
    e.cycleStart = s.cyclesDone * d;
    e.duration = d;
    e.limit = limit;
    e.delay = s.delay;
    e.from = s.start.v[0];
    e.change = s.change.v[0];
    return true;
}

bool hold(ActiveEntry& e, const TweenSlot& s) {
    if (s.sequence >= 0 || !holdCycle(e, s)) return false;
    e.realTime = s.realTime;
    return true;
}

}  // namespace engine::tween_detail
