/*
 * Keeps tweens and sequences in pooled slots and advances them from a list of active entries.
 * Creation takes a slot off a free list and appends an entry; update walks the entries, then
 * releaseFinished compacts the list and recycles ended slots. An entry may be held, which means
 * that it carries the position itself and update writes values from it without the slot's longer
 * path. The slot's own position is then out of date, so a change to a slot starts with letGo.
 * Slots and entries find each other by index, and generations make old handles fail the lookup.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <utility>

#include "engine/core/Random.h"
#include "engine/tween/SequenceSlot.h"
#include "engine/tween/TweenSlot.h"

namespace engine {

using tween_detail::SlotState;
using tween_detail::ValueKind;

namespace {
constexpr std::size_t kDefaultTweenSlots = 128;
constexpr std::size_t kDefaultSequenceSlots = 16;
// Reserved once for each sequence slot, so the first eight appends need no allocation.
constexpr std::size_t kSequenceChildCapacity = 8;
}  // namespace

TweenManager::TweenManager(Random& random) : random_(random) { init(); }

// Defaulted here rather than in the header, because the unique_ptr members need the complete slot
// types to delete them.
TweenManager::~TweenManager() = default;

void TweenManager::init() { grow(kDefaultTweenSlots, kDefaultSequenceSlots); }

// A size at or below the current one adds no slots. That lets init run again, and lets a caller
// grow one pool by passing the other's present size.
void TweenManager::grow(std::size_t tweenCount, std::size_t sequenceCount) {
    // New slots go on the free lists in reverse, so that low indices are handed out first.
    if (tweens_.size() < tweenCount) {
        const std::size_t from = tweens_.size();
        tweens_.reserve(tweenCount);
        freeTweens_.reserve(tweenCount);
        while (tweens_.size() < tweenCount) tweens_.push_back(std::make_unique<TweenSlot>());
        // Growing from 128 to 256 pushes 255 first and 128 last; newTween pops from the back, so
        // 128 is the next index handed out.
        for (std::size_t i = tweenCount; i-- > from;) freeTweens_.push_back(static_cast<std::uint32_t>(i));
    }
    if (sequences_.size() < sequenceCount) {
        const std::size_t from = sequences_.size();
        sequences_.reserve(sequenceCount);
        freeSequences_.reserve(sequenceCount);
        while (sequences_.size() < sequenceCount) {
            sequences_.push_back(std::make_unique<SequenceSlot>());
            sequences_.back()->children.reserve(kSequenceChildCapacity);
        }
        for (std::size_t i = sequenceCount; i-- > from;) freeSequences_.push_back(static_cast<std::uint32_t>(i));
    }
    // Every entry of active_ stands for one slot in use, so this bounds it.
    active_.reserve(tweens_.size() + sequences_.size());
}

// --- lookup and creation -----------------------------------------------------------------------

const TweenManager::TweenSlot* TweenManager::liveTween(std::uint32_t index, std::uint32_t generation) const {
    if (index >= tweens_.size()) return nullptr;
    const TweenSlot* s = tweens_[index].get();
    // Releasing a slot raises its generation, so a handle to its former tween fails here even
    // after reuse. live() also turns away a tween that has ended but still waits for the sweep.
    return s->generation == generation && s->live() ? s : nullptr;
}

TweenManager::TweenSlot* TweenManager::editTween(std::uint32_t index, std::uint32_t generation) {
    if (!liveTween(index, generation)) return nullptr;
    TweenSlot* s = tweens_[index].get();
    // The caller may go on to end the tween, and releaseFinished does nothing unless this is set.
    sweep_ = true;
    // A tween in a sequence is advanced by it, so the entry that may hold its position is the
    // sequence's.
    if (s->sequence >= 0) {
        letGoSequence(static_cast<std::uint32_t>(s->sequence));
    } else if (s->entry < active_.size()) {
        Entry& e = active_[s->entry];
        // `entry` is a position in a list that gets compacted, so the entry found there must name
        // this very slot before it is let go.
        if (!e.isSequence && e.index == index) letGo(e);
    }
    return s;
}

void TweenManager::letGo(Entry& e) {
    if (!e.held) return;
    e.held = false;
    // Without this copy playTo would resume from the position the slot had when it was first held,
    // and the value would jump back. A held sequence has a single tween, so one position serves
    // both the tween and the cycle time.
    heldTween(e).position = e.position;
    if (e.isSequence) sequences_[e.index]->cycleTime = e.position;
}

TweenManager::TweenSlot& TweenManager::heldTween(const Entry& e) const {
    return *tweens_[e.isSequence ? sequences_[e.index]->children.front().tween : e.index];
}

void TweenManager::letGoSequence(std::uint32_t index) {
    const SequenceSlot& q = *sequences_[index];
    if (q.entry < active_.size()) {
        Entry& e = active_[q.entry];
        if (e.isSequence && e.index == index) letGo(e);
    }
}

// Leaves sweep_ alone, unlike editTween: killSequence sets it itself, and append gets it set
// through editTween.
TweenManager::SequenceSlot* TweenManager::editSequence(std::uint32_t index, std::uint32_t generation) {
    if (!liveSequence(index, generation)) return nullptr;
    letGoSequence(index);
    return sequences_[index].get();
}

const TweenManager::SequenceSlot* TweenManager::liveSequence(std::uint32_t index, std::uint32_t generation) const {
    if (index >= sequences_.size()) return nullptr;
    const SequenceSlot* q = sequences_[index].get();
    return q->generation == generation && q->live() ? q : nullptr;
}

std::uint32_t TweenManager::newTween(const void* target, Life owner, float duration) {
    if (freeTweens_.empty()) grow(tweens_.size() * 2, sequences_.size());
    const std::uint32_t index = freeTweens_.back();
    freeTweens_.pop_back();
    TweenSlot& s = *tweens_[index];
    s.reset();
    s.state = SlotState::Live;
    s.target = target;
    s.owner = owner;
    s.duration = duration > 0 ? duration : 0;
    // Made inside an update: the next update advances it. Made between updates (a hook of this
    // frame, before the tween step): the coming update belongs to its own frame and skips it.
    s.bornAt = updating_ ? updateCount_ : updateCount_ + 1;
    // Taken before the append, so it is the index the new entry gets. editTween uses it to reach
    // the entry without a search.
    s.entry = static_cast<std::uint32_t>(active_.size());
    Entry& e = active_.emplace_back();
    e.index = index;
    return index;
}

TweenHandle TweenManager::toFloat(const void* target, Life owner, Callback<float()> get,
                                  Callback<void(float)> set, float end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Float;
    s.getFloat = std::move(get);
    s.setFloat = std::move(set);
    // Only the requested end is stored. The start is not read until the delay is over, so the
    // change between them cannot be worked out yet.
    s.endSetting.v = {end, 0, 0, 0};
    return {this, i, s.generation};
}

TweenHandle TweenManager::toVec3(const void* target, Life owner, Callback<Vec3()> get,
                                 Callback<void(Vec3)> set, Vec3 end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Vec3;
    s.getVec3 = std::move(get);
    s.setVec3 = std::move(set);
    s.endSetting.v = {end.x, end.y, end.z, 0};
    return {this, i, s.generation};
}

TweenHandle TweenManager::toColor(const void* target, Life owner, Callback<Color()> get,
                                  Callback<void(Color)> set, Color end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Color;
    s.getColor = std::move(get);
    s.setColor = std::move(set);
    s.endSetting.v = {end.r, end.g, end.b, end.a};
    return {this, i, s.generation};
}

TweenHandle TweenManager::toFloat(const void* target, Life owner, float* value, float end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Float;
    s.direct = value;
    s.endSetting.v = {end, 0, 0, 0};
    return {this, i, s.generation};
}

TweenHandle TweenManager::toVec3(const void* target, Life owner, Vec3* value, Vec3 end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Vec3;
    s.direct = value;
    s.endSetting.v = {end.x, end.y, end.z, 0};
    return {this, i, s.generation};
}

TweenHandle TweenManager::toColor(const void* target, Life owner, Color* value, Color end, float duration) {
    const std::uint32_t i = newTween(target, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Color;
    s.direct = value;
    s.endSetting.v = {end.r, end.g, end.b, end.a};
    return {this, i, s.generation};
}

TweenHandle TweenManager::number(Life owner, float from, float to, float duration,
                                 Callback<void(float)> onValue) {
    const std::uint32_t i = newTween(nullptr, owner, duration);
    TweenSlot& s = *tweens_[i];
    s.kind = ValueKind::Float;
    // There is no getter, so the start is given now and marked as fixed. With a null target
    // killTarget passes this tween by; its handle, the loss of its owner or killAll can stop it
    // early.
    s.fixedStart = true;
    s.start.v[0] = from;
    s.setFloat = std::move(onValue);
    s.endSetting.v[0] = to;
    return {this, i, s.generation};
}

SequenceHandle TweenManager::sequence() {
    if (freeSequences_.empty()) grow(tweens_.size(), sequences_.size() * 2);
    const std::uint32_t index = freeSequences_.back();
    freeSequences_.pop_back();
    SequenceSlot& q = *sequences_[index];
    q.reset();
    q.state = SlotState::Live;
    q.bornAt = updating_ ? updateCount_ : updateCount_ + 1;
    q.entry = static_cast<std::uint32_t>(active_.size());
    Entry& e = active_.emplace_back();
    e.index = index;
    e.isSequence = true;
    return {this, index, q.generation};
}

void TweenManager::append(SequenceSlot& q, std::uint32_t sequenceIndex, TweenHandle tween) {
    // Children are stored as bare indices into this manager's tweens_, so a tween of another
    // manager would name the wrong slot.
    if (q.laidOut || tween.manager_ != this) return;
    TweenSlot* t = editTween(tween.index_, tween.generation_);
    // One slot must not be played by two sequences, so a tween that already belongs to one is
    // refused, as is a stale handle.
    if (!t || t->sequence >= 0) return;
    t->sequence = static_cast<std::int32_t>(sequenceIndex);
    // Rewinds a tween that has already run for a while, so that it plays from its beginning inside
    // the sequence.
    t->started = false;
    t->finished = false;
    t->position = 0;
    t->cyclesDone = 0;
    q.children.push_back({tween.index_, 0, 0});
}

// --- killing -------------------------------------------------------------------------------------

void TweenManager::killSequence(SequenceSlot& q) {
    sweep_ = true;
    tween_detail::killSequence(q, tweens_);
}

int TweenManager::killTarget(const void* target) {
    int killed = 0;
    if (!target) return 0;  // an empty reference must not stop every plain number tween
    sweep_ = true;
    for (Entry& e : active_) {
        if (e.isSequence) continue;
        TweenSlot& t = *tweens_[e.index];
        if (t.live() && t.sequence < 0 && t.target == target) {
            // Needed before the state changes: update advances a held entry without looking at the
            // slot's state, so it would go on writing after the kill.
            letGo(e);
            t.state = SlotState::Over;
            ++killed;
        }
    }
    return killed;
}

int TweenManager::countTarget(const void* target) const {
    int n = 0;
    if (!target) return 0;
    for (const Entry& e : active_)
        if (!e.isSequence) {
            const TweenSlot& t = *tweens_[e.index];
            if (t.live() && t.sequence < 0 && t.target == target) ++n;
        }
    return n;
}

void TweenManager::killAll() {
    sweep_ = true;
    for (Entry& e : active_) {
        letGo(e);
        if (e.isSequence) {
            SequenceSlot& q = *sequences_[e.index];
            if (q.live()) killSequence(q);
        } else {
            TweenSlot& t = *tweens_[e.index];
            if (t.live()) t.state = SlotState::Over;
        }
    }
}

void TweenManager::clear() {
    killAll();
    // Releasing compacts active_, which must not happen while update is still walking it by index.
    if (!updating_) releaseFinished();  // inside an update the update's own pass does it
}

int TweenManager::activeCount() const {
    int n = 0;
    for (const Entry& e : active_) {
        if (e.isSequence) {
            if (sequences_[e.index]->live()) ++n;
        } else {
            const TweenSlot& t = *tweens_[e.index];
            // A tween appended since the last sweep still has its own entry; skipping it avoids
            // counting it beside its sequence.
            if (t.live() && t.sequence < 0) ++n;
        }
    }
    return n;
}

// --- the update ----------------------------------------------------------------------------------

void TweenManager::update(float scaledDt, float unscaledDt) {
    if (updating_) return;  // an update from inside a callback would advance tweens twice
    updating_ = true;
    ++updateCount_;
    // A negative or NaN step counts as 0, so time does not run backwards.
    const double scaled = std::max(0.0, static_cast<double>(scaledDt));
    const double unscaled = std::max(0.0, static_cast<double>(unscaledDt));
    // Index loop over the entries present at entry: what callbacks create is appended and waits
    // for the next update (and may reallocate active_, so no reference into it is held across a
    // callback, a setter included).
    const std::size_t n = active_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& held = active_[i];
        if (held.held) {
            // Every change through a handle lets go of the entry first, so what it holds is current.
            if (!held.owner.registry || held.owner.registry->alive(held.owner.id)) {
                // Kept in a local until the limit test passes. When the cycle ends, letGo hands
                // back the old position and the slot's path adds the step itself: from 0.20 with a
                // step of 0.05 it reaches 0.25, where storing early would give 0.30.
                const double position = held.position + (held.realTime ? unscaled : scaled);
                const double t = tween_detail::sinceDelay(position, held.delay);
                if (t < held.limit) {
                    held.position = position;  // first, as playTo does: the setter may kill the tween
                    // From here on `held` may dangle once a setter has run.
                    if (held.value)
                        *held.value = tween_detail::heldValue(held, t);
                    else if (held.kind == ValueKind::Float)
                        heldTween(held).setFloat(tween_detail::heldValue(held, t));
                    else
                        writeHeld(held, t);
                    continue;
                }
            }
            letGo(held);  // the cycle ends or the owner is gone: the slot's way below
        }
        // Copied out because `held` may dangle once callbacks below have created tweens; later
        // uses index active_ afresh.
        const std::uint32_t index = held.index;
        if (held.isSequence) {
            // Unlike a reference into active_, this one outlasts callbacks: growing the pool moves
            // only pointers, and slots are released after the walk.
            SequenceSlot& q = *sequences_[index];
            if (!q.live()) {
                sweep_ = true;
                continue;
            }
            if (q.bornAt >= updateCount_) continue;
            tween_detail::advanceSequence(q, tweens_, q.realTime ? unscaled : scaled);
            if (!q.live())
                sweep_ = true;  // completed, or dropped with a tween's owner
            else
                tween_detail::holdSequence(active_[i], q, tweens_);
        } else {
            TweenSlot& t = *tweens_[index];
            if (!t.live() || t.sequence >= 0) {
                sweep_ = true;
                continue;
            }
            if (!t.ownerAlive()) {
                t.state = SlotState::Over;  // dropped silently: no write, no callback
                sweep_ = true;
                continue;
            }
            // A tween made between updates 4 and 5 gets bornAt 5, and so does one made inside
            // update 5; both first advance at update 6. The owner is tested earlier, so a tween
            // that loses its owner is dropped even on an update it would skip.
            if (t.bornAt >= updateCount_) continue;
            // Callbacks can run in here and kill the tween or append it to a sequence, so both are
            // tested again before the entry may be held.
            tween_detail::playTo(t, t.position + (t.realTime ? unscaled : scaled));
            // Kills and appends through handles mark the sweep themselves; completion does not.
            if (!t.live() || t.sequence >= 0)
                sweep_ = true;
            else
                tween_detail::hold(active_[i], t);
        }
    }
    updating_ = false;
    releaseFinished();
}

void TweenManager::writeHeld(const Entry& e, double t) {
    TweenSlot& s = heldTween(e);
    const double amount = tween_detail::heldAmount(e, t);
    // With start 2, change 6 and amount 0.25 a component becomes 3.5. The amount is worked out
    // once and shared by the components.
    const auto c = [&s, amount](int i) { return s.start.v[i] + static_cast<float>(s.change.v[i] * amount); };
    if (e.kind == ValueKind::Vec3) {
        const Vec3 v{c(0), c(1), c(2)};
        if (s.direct)
            *static_cast<Vec3*>(s.direct) = v;
        else
            s.setVec3(v);
    } else {
        const Color v{c(0), c(1), c(2), c(3)};
        if (s.direct)
            *static_cast<Color*>(s.direct) = v;
        else
            s.setColor(v);
    }
}

// --- recycling -----------------------------------------------------------------------------------

void TweenManager::releaseTween(std::uint32_t index) {
    TweenSlot& s = *tweens_[index];
    // Pushing an index on the free list twice would hand one slot to two tweens.
    if (s.state == SlotState::Free) return;
    s.reset();  // drops the getter, setter and callback captures
    ++s.generation;
    freeTweens_.push_back(index);
}

void TweenManager::releaseSequence(std::uint32_t index) {
    SequenceSlot& q = *sequences_[index];
    if (q.state == SlotState::Free) return;
    // releaseFinished skips the entries of tweens in a sequence, so their slots are given back
    // here, before the reset.
    for (const tween_detail::SequenceChild& child : q.children) releaseTween(child.tween);
    q.reset();
    q.state = SlotState::Free;
    ++q.generation;
    freeSequences_.push_back(index);
}

void TweenManager::releaseFinished() {
    // Tweens that joined a sequence leave the list (the sequence plays and releases them);
    // entries whose slot was released with its sequence are stale and dropped as well.
    if (!sweep_) return;
    sweep_ = false;
    std::size_t kept = 0;
    for (const Entry& e : active_) {
        if (e.isSequence) {
            // Copied because releaseSequence changes the state; the test below still needs the old
            // one to drop the entry.
            const SlotState state = sequences_[e.index]->state;
            if (state == SlotState::Over) releaseSequence(e.index);
            if (state != SlotState::Live) continue;
            sequences_[e.index]->entry = static_cast<std::uint32_t>(kept);
        } else {
            const TweenSlot& t = *tweens_[e.index];
            // Tested before Over: an ended tween of a sequence stays in its timeline, so its slot
            // must last as long as the sequence.
            if (t.state == SlotState::Free || t.sequence >= 0) continue;
            if (t.state == SlotState::Over) {
                releaseTween(e.index);
                continue;
            }
            tweens_[e.index]->entry = static_cast<std::uint32_t>(kept);
        }
        // `kept` never passes the entry being read, so nothing unread is overwritten. If the
        // second of three entries is dropped, the third moves from index 2 to 1 and its slot's
        // `entry` has just been set to 1.
        active_[kept++] = e;
    }
    active_.resize(kept);
}

}  // namespace engine
