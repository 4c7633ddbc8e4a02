#include "engine/tween/SequenceSlot.h"

#include <algorithm>

namespace engine::tween_detail {
namespace {

void layOut(SequenceSlot& q, TweenPool& pool) {
    double at = 0;
    for (SequenceChild& child : q.children) {
        child.offset = at;
        child.span = pool[child.tween]->span();
        at += child.span;
    }
    q.cycleLength = at;
    q.laidOut = true;
}

// Forward: the tweens in order, each up to the play head u; the one that holds u is written last.
void playForwardTo(SequenceSlot& q, TweenPool& pool, double u) {
    for (std::size_t k = 0; k < q.children.size(); ++k) {
        const SequenceChild child = q.children[k];
        TweenSlot& t = *pool[child.tween];
        if (!t.live() || t.finished) continue;
        if (u < child.offset - kTimeEpsilon) break;  // this one and the rest have not begun
        double local = u - child.offset;
        if (local >= child.span - kTimeEpsilon) local = child.span;
        playTo(t, std::max(local, t.position));
        if (!q.live()) return;
    }
}

// Backward: the tweens in reverse order, each down to the play head; only onUpdate fires.
void playBackwardTo(SequenceSlot& q, TweenPool& pool, double u) {
    for (std::size_t k = q.children.size(); k-- > 0;) {
        const SequenceChild child = q.children[k];
        TweenSlot& t = *pool[child.tween];
        if (!t.live() || !t.started) continue;
        const double local = std::clamp(u - child.offset, 0.0, child.span);
        if (local >= t.position) continue;
        t.position = local;
        write(t, valueAtPosition(t, local));
        fire(t.onUpdate);
        if (!q.live()) return;
    }
}

void rewindProgress(SequenceSlot& q, TweenPool& pool) {
    for (const SequenceChild& child : q.children) {
        TweenSlot& t = *pool[child.tween];
        t.position = 0;
        t.cyclesDone = 0;
        t.finished = false;
    }
}

// Between two cycles; q.cyclesDone already counts the one that ended.
void prepareNextCycle(SequenceSlot& q, TweenPool& pool) {
    switch (q.loopMode) {
        case LoopMode::Restart:
            // In reverse, so that where several tweens drive one value the first one's start wins.
            for (std::size_t k = q.children.size(); k-- > 0;) {
                TweenSlot& t = *pool[q.children[k].tween];
                if (t.live() && t.started) write(t, t.start);
            }
            rewindProgress(q, pool);
            break;
        case LoopMode::Incremental:
            for (const SequenceChild& child : q.children) {
                TweenSlot& t = *pool[child.tween];
                if (!t.live() || !t.started) continue;
                const Value4 last = valueAtPosition(t, child.span);
                for (int i = 0; i < t.components(); ++i) {
                    const float moved = last.v[i] - t.start.v[i];
                    t.start.v[i] += moved;
                    t.end.v[i] += moved;
                }
            }
            rewindProgress(q, pool);
            break;
        case LoopMode::Yoyo:
            // After a forward cycle every tween stands at its end, where the backward one begins.
            if ((q.cyclesDone & 1) == 0) rewindProgress(q, pool);
            break;
    }
}

}  // namespace

void SequenceSlot::reset() {
    children.clear();
    loops = 1;
    loopMode = LoopMode::Restart;
    realTime = false;
    onStepComplete = nullptr;
    onComplete = nullptr;
    bornAt = 0;
    laidOut = false;
    cycleLength = 0;
    cycleTime = 0;
    cyclesDone = 0;
}

void killSequence(SequenceSlot& q, TweenPool& pool) {
    q.state = SlotState::Over;
    for (const SequenceChild& child : q.children) {
        TweenSlot& t = *pool[child.tween];
        if (t.live()) t.state = SlotState::Over;
    }
}

void advanceSequence(SequenceSlot& q, TweenPool& pool, double dt) {
    for (const SequenceChild& child : q.children) {
        const TweenSlot& t = *pool[child.tween];
        if (t.live() && !t.ownerAlive()) {
            killSequence(q, pool);
            return;
        }
    }
    if (!q.laidOut) layOut(q, pool);
    const int cycles = q.loops < 0 ? -1 : std::max(q.loops, 1);
    const bool instant = q.cycleLength < kTimeEpsilon;
    double time = q.cycleTime + std::max(dt, 0.0);
    for (;;) {
        const bool cycleEnds = instant || time >= q.cycleLength - kTimeEpsilon;
        const double head = cycleEnds ? q.cycleLength : time;
        const bool backwards = q.loopMode == LoopMode::Yoyo && (q.cyclesDone & 1) != 0;
        if (backwards)
            playBackwardTo(q, pool, q.cycleLength - head);
        else
            playForwardTo(q, pool, head);
        if (!q.live()) return;
        q.cycleTime = head;
        if (!cycleEnds) return;

        ++q.cyclesDone;
        fire(q.onStepComplete);
        if (!q.live()) return;  // killed from its own callback: the ring's renewal does this
        if ((cycles > 0 && q.cyclesDone >= cycles) || (instant && cycles < 0)) {
            killSequence(q, pool);  // completed: the sequence and its tweens read as inactive
            fire(q.onComplete);
            return;
        }
        prepareNextCycle(q, pool);
        time = std::max(0.0, time - q.cycleLength);
        q.cycleTime = 0;
        if (!instant && time <= kTimeEpsilon) return;  // the next cycle begins with the next update
    }
}

bool holdSequence(ActiveEntry& e, const SequenceSlot& q, const TweenPool& pool) {
    if (!q.live() || !q.laidOut || q.children.size() != 1 || q.cycleLength < kTimeEpsilon) return false;
    if (q.loopMode == LoopMode::Yoyo && (q.cyclesDone & 1) != 0) return false;  // plays backwards
    const SequenceChild& child = q.children.front();
    const TweenSlot& t = *pool[child.tween];
    // Forwards from offset 0 the tween stands at the play head; anything else takes the long way.
    if (child.offset != 0 || t.position != q.cycleTime || !holdCycle(e, t)) return false;
    e.realTime = q.realTime;
    // The sequence's cycle ends at a play head of cycleLength - epsilon, that is t = position -
    // delay. A nanosecond short of it, far beyond the rounding of that difference, the entry lets
    // go and the slots' way decides; so while held the sequence's cycle surely goes on.
    e.limit = std::min(e.limit, q.cycleLength - kTimeEpsilon - e.delay - 1e-9);
    if (e.limit <= kTimeEpsilon) {
        e.held = false;
        return false;
    }
    return true;
}

}  // namespace engine::tween_detail
