/*
 * Forwards each chained setting to the tween's slot in its manager. The setters share one path: an
 * empty handle is skipped, editTween checks index and generation and hands a tween advanced from
 * its active entry back to its slot, and only then is the field written, so the next update reads
 * it. A stale handle gets null from editTween, and the setter still returns itself for chaining.
 */
#include "engine/tween/Tween.h"

#include <utility>

#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenSlot.h"

namespace engine {

bool TweenHandle::isActive() const { return manager_ && manager_->liveTween(index_, generation_); }

void TweenHandle::kill() {
    // A killed tween inside a sequence stays in the timeline but writes nothing more.
    if (!manager_) return;
    // Only the state changes here. The slot is recycled after an update, so a tween may kill
    // itself from its own callback.
    if (auto* s = manager_->editTween(index_, generation_)) s->state = tween_detail::SlotState::Over;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
    // A negative or NaN delay fails the comparison and becomes 0.
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->delay = seconds > 0 ? seconds : 0;
    return *this;
}

TweenHandle& TweenHandle::setLoops(int loops, LoopMode mode) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) {
            s->loops = loops;
            s->loopMode = mode;
        }
    return *this;
}

TweenHandle& TweenHandle::setRelative(bool relative) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->relative = relative;
    return *this;
}

TweenHandle& TweenHandle::setRealTime(bool realTime) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->realTime = realTime;
    return *this;
}

TweenHandle& TweenHandle::setShortestRotation(bool shortest) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->shortestRotation = shortest;
    return *this;
}

TweenHandle& TweenHandle::onUpdate(Callback<void()> fn) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->onUpdate = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::onStepComplete(Callback<void()> fn) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->onStepComplete = std::move(fn);
    return *this;
}

TweenHandle& TweenHandle::onComplete(Callback<void()> fn) {
    if (manager_)
        if (auto* s = manager_->editTween(index_, generation_)) s->onComplete = std::move(fn);
    return *this;
}

}  // namespace engine
