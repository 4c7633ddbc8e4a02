/*
 * Keeps the input state for a frame and the writes that change it. Each writer reports its raw
 * arguments to the recording sink before touching state, so apply can repeat a recording through
 * the same functions. Held flags persist across frames, while the down and up flags last until
 * endFrame. A claimed touch moves from the game's list to the UI's, where device calls still find
 * it by finger id.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {
// NaN or absurd positions from a device or a script must not reach the game as such.
Vec2 sane(Vec2 p) {
    // A non-finite coordinate becomes 0 and a finite one is limited to a million either way, so
    // 2e6 gives 1e6. The finite test is needed because clamp does not replace NaN.
    auto fix = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
    return {fix(p.x), fix(p.y)};
}
}  // namespace

void Input::pressMouse(Vec2 p) {
    note({InputWrite::Kind::MouseDown, 0, 0, p});
    pointer_ = sane(p);
    // Only the change from up to down counts as a press; a repeat while held just moves the
    // pointer and keeps the claim.
    if (!held_) {
        down_ = true;
        mouseClaimed_ = false;  // a new press: nobody's yet
    }
    held_ = true;
}

void Input::releaseMouse(Vec2 p) {
    note({InputWrite::Kind::MouseUp, 0, 0, p});
    pointer_ = sane(p);
    // The claim is left standing so that claimedMouseUp can report this release to the UI until
    // endFrame.
    if (held_) up_ = true;
    held_ = false;
}

void Input::cancelMouse() {
    note({InputWrite::Kind::MouseCancel, 0, 0, {}});
    // A claimed press ends without setting up_, so the UI gets no release to turn into a click.
    if (held_ && mouseClaimed_) {
        held_ = false;
        mouseClaimed_ = false;
        return;
    }
    // Part of the cancel, which a replay makes again: not a write of its own.
    InputWriteSink* const sink = std::exchange(writes_, nullptr);
    releaseMouse(pointer_);
    writes_ = sink;
}

void Input::pressKey() {
    note({InputWrite::Kind::KeyDown, 0, 0, {}});
    if (!keyHeld_) keyDown_ = true;
    keyHeld_ = true;
}

void Input::releaseKey() {
    note({InputWrite::Kind::KeyUp, 0, 0, {}});
    if (keyHeld_) keyUp_ = true;
    keyHeld_ = false;
}

const Touch* Input::heldTouch(int fingerId) const {
    // Ended and cancelled records stay listed until endFrame and are skipped here, so a finger id
    // reused within the same frame gets a record of its own.
    for (const auto* list : {&touches_, &claimed_})
        for (const auto& t : *list)
            if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

Touch* Input::findTouch(int fingerId) { return const_cast<Touch*>(heldTouch(fingerId)); }

void Input::claimTouch(int fingerId) {
    for (auto it = touches_.begin(); it != touches_.end(); ++it) {
        if (it->fingerId != fingerId || it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) continue;
        claimed_.push_back(*it);
        touches_.erase(it);
        return;
    }
}

const Touch* Input::claimedTouch(int fingerId) const {
    // The phase is not checked, so the UI can still read an ended touch until endFrame removes it.
    for (const auto& t : claimed_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

void Input::touchBegan(int fingerId, Vec2 p) {
    note({InputWrite::Kind::TouchBegan, fingerId, 0, p});
    // Both lists count towards the limit, including touches that ended this frame.
    if (findTouch(fingerId) || touchCount() + static_cast<int>(claimed_.size()) >= kMaxTouches) return;
    touches_.push_back({fingerId, TouchPhase::Began, sane(p)});
}

void Input::touchMoved(int fingerId, Vec2 p) {
    note({InputWrite::Kind::TouchMoved, fingerId, 0, p});
    if (Touch* t = findTouch(fingerId)) {
        t->position = sane(p);
        // A touch that begins and moves in one frame still reads as Began, so its start is not
        // lost.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
}

void Input::touchEnded(int fingerId, Vec2 p) {
    note({InputWrite::Kind::TouchEnded, fingerId, 0, p});
    if (Touch* t = findTouch(fingerId)) {
        t->position = sane(p);
        t->phase = TouchPhase::Ended;
    }
}

void Input::touchCanceled(int fingerId) {
    note({InputWrite::Kind::TouchCanceled, fingerId, 0, {}});
    if (Touch* t = findTouch(fingerId)) t->phase = TouchPhase::Canceled;
}

void Input::endFrame() {
    for (auto* list : {&touches_, &claimed_}) {
        std::erase_if(*list,
                      [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
        for (auto& t : *list) t.phase = TouchPhase::Stationary;
    }
    // A claim outlives the frame while the button is held, and goes once the release has had its
    // frame.
    if (!held_) mouseClaimed_ = false;
    down_ = up_ = false;
    keyDown_ = keyUp_ = false;
    backDown_ = false;
    focusStep_ = FocusStep::None;
    focusClick_ = false;
}

void Input::reset() {
    note({InputWrite::Kind::Reset, 0, 0, {}});
    touches_.clear();
    claimed_.clear();
    // Cleared without raising up_ or keyUp_, so no release is reported. The pointer, screen size,
    // platform flag, back capture and sink are kept.
    held_ = down_ = up_ = mouseClaimed_ = false;
    keyHeld_ = keyDown_ = keyUp_ = false;
    backDown_ = false;
    focusStep_ = FocusStep::None;
    focusClick_ = false;
}

void Input::apply(const InputWrite& w) {
    using Kind = InputWrite::Kind;
    switch (w.kind) {
        case Kind::Mobile: setMobilePlatform(w.value != 0); break;
        case Kind::Screen: setScreenSize(w.value, w.height); break;
        case Kind::Pointer: setPointer(w.position); break;
        case Kind::MouseDown: pressMouse(w.position); break;
        case Kind::MouseUp: releaseMouse(w.position); break;
        case Kind::MouseCancel: cancelMouse(); break;
        case Kind::TouchBegan: touchBegan(w.value, w.position); break;
        case Kind::TouchMoved: touchMoved(w.value, w.position); break;
        case Kind::TouchEnded: touchEnded(w.value, w.position); break;
        case Kind::TouchCanceled: touchCanceled(w.value); break;
        case Kind::KeyDown: pressKey(); break;
        case Kind::KeyUp: releaseKey(); break;
        case Kind::Back: pressBack(); break;
        case Kind::Reset: reset(); break;
        case Kind::FocusStep:
            // A recording's number: anything but a known step is none.
            stepFocus(w.value > 0 && w.value <= static_cast<int>(FocusStep::Right) ? static_cast<FocusStep>(w.value)
                                                                                 : FocusStep::None);
            break;
        case Kind::FocusClick: clickFocus(); break;
    }
}

}  // namespace engine
