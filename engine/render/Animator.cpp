/*
 * Steps through named frame sequences and writes the current picture into a sprite renderer.
 * play() resets the clock and shows frame 0; onFrame() then adds scaled time, derives the frame
 * index from the total and calls showFrame() only when that index changes. current_ indexes
 * states_ and is -1 until something has played; states are replaced in place and not removed, so
 * the index stays valid.
 */
#include "engine/render/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

namespace {
const std::string kNoState;
}  // namespace

int Animator::findState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::addState(std::string name, AnimationState state) {
    if (const int i = findState(name); i >= 0) {
        states_[static_cast<std::size_t>(i)].state = std::move(state);
        // Replacing the running state keeps its clock and frame index; the picture is refreshed
        // here because onFrame() redraws only when the index changes.
        if (i == current_) showFrame();
        return;
    }
    states_.push_back({std::move(name), std::move(state)});
    // An animator that is already running when its entry state arrives starts it then.
    if (states_.size() == 1 && current_ < 0 && isActiveAndEnabled()) play(states_[0].name);
}

const std::string& Animator::currentState() const {
    return current_ >= 0 ? states_[static_cast<std::size_t>(current_)].name : kNoState;
}

void Animator::play(std::string_view name) {
    const int i = findState(name);
    if (i < 0) {
        world().log().warn("animator on \"" + gameObject().name() + "\" has no state \"" + std::string(name) + "\"");
        return;
    }
    current_ = i;
    stateTime_ = 0;
    startedInFrame_ = world().time().frameCount();
    frame_ = 0;
    ended_ = false;
    showFrame();
}

void Animator::setTarget(SpriteRenderer* renderer) {
    target_ = renderer;
    // While this is set, showFrame() does not fall back to the object's own renderer, even when
    // target_ gives null.
    targetSet_ = renderer != nullptr;
    showFrame();
}

void Animator::onEnable() {
    if (!states_.empty()) play(states_[0].name);
}

void Animator::showFrame() {
    if (current_ < 0) return;
    const AnimationState& s = states_[static_cast<std::size_t>(current_)].state;
    if (s.frames.empty()) return;
    SpriteRenderer* r = targetSet_ ? target_.get() : gameObject().getComponent<SpriteRenderer>();
    if (r) r->sprite = s.frames[static_cast<std::size_t>(frame_)];
}

void Animator::onFrame() {
    if (current_ < 0 || ended_ || startedInFrame_ == world().time().frameCount()) return;
    const AnimationState& s = states_[static_cast<std::size_t>(current_)].state;
    stateTime_ += static_cast<double>(world().time().deltaTime()) * speed;
    const int n = static_cast<int>(s.frames.size());
    const double length = static_cast<double>(s.frameDuration) * n;
    // With three frames of 0.1 s, 0.35 s gives index 3: a loop wraps it to 0, a one-shot holds 2.
    // The epsilon keeps a sum just short of a boundary from showing the old frame once more. A
    // duration of 0 gives n, which wraps to 0 or is held at n - 1.
    int frame = s.frameDuration > 0 ? static_cast<int>(std::floor(stateTime_ / s.frameDuration + kTimeEpsilon)) : n;
    if (s.loop && n > 0) {
        frame %= n;
    } else {
        frame = std::min(frame, n - 1);
    }
    // A one-shot without frames arrives with -1, leaves frame_ alone and still ends below.
    if (frame >= 0 && frame != frame_) {
        frame_ = frame;
        showFrame();
    }
    if (s.loop || stateTime_ < length - kTimeEpsilon) return;
    // Set before the callback runs, because a play() inside it clears the flag for the new state.
    ended_ = true;
    if (stateEnd_) {
        // The callback may destroy this object, play another state or replace itself: it is
        // moved out while it runs (a copy could allocate) and put back unless it was replaced.
        auto callback = std::move(stateEnd_);
        const long sets = stateEndSets_;
        const Life alive = life();
        // Copied, since the callback may add states and so move the entries, or destroy the
        // animator.
        const std::string name = states_[static_cast<std::size_t>(current_)].name;
        callback(name);
        // Life is tested first: stateEndSets_ may be read only while this object still exists.
        if (alive.alive() && stateEndSets_ == sets) stateEnd_ = std::move(callback);
    }
}

}  // namespace engine
