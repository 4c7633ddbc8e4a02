/*
 * Setters resolve the handle's index and generation through the manager on every call and hold no
 * slot pointer between calls, then write straight into the slot that advanceSequence reads.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/tween/SequenceSlot.h"
#include "engine/tween/TweenManager.h"

namespace engine {

bool SequenceHandle::isActive() const { return manager_ && manager_->liveSequence(index_, generation_); }

void SequenceHandle::kill() {
    if (!manager_) return;
    if (auto* q = manager_->editSequence(index_, generation_)) manager_->killSequence(*q);
}

SequenceHandle& SequenceHandle::append(TweenHandle tween) {
    // The index travels with the slot because SequenceSlot does not record its own.
    if (manager_)
        if (auto* q = manager_->editSequence(index_, generation_)) manager_->append(*q, index_, tween);
    return *this;
}

SequenceHandle& SequenceHandle::setLoops(int loops, LoopMode mode) {
    if (manager_)
        if (auto* q = manager_->editSequence(index_, generation_)) {
            // Stored as given: advanceSequence takes a negative count as endless and 0 as 1.
            q->loops = loops;
            q->loopMode = mode;
        }
    return *this;
}

SequenceHandle& SequenceHandle::setRealTime(bool realTime) {
    if (manager_)
        if (auto* q = manager_->editSequence(index_, generation_)) q->realTime = realTime;
    return *this;
}

// Replaces the earlier callback.
SequenceHandle& SequenceHandle::onStepComplete(Callback<void()> fn) {
    if (manager_)
        if (auto* q = manager_->editSequence(index_, generation_)) q->onStepComplete = std::move(fn);
    return *this;
}

// Fires once the slot is already marked Over.
SequenceHandle& SequenceHandle::onComplete(Callback<void()> fn) {
    if (manager_)
        if (auto* q = manager_->editSequence(index_, generation_)) q->onComplete = std::move(fn);
    return *this;
}

}  // namespace engine
