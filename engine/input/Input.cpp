#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// NaN or absurd positions from a device or a script must not reach the game as such.
Vec2 sane(Vec2 p) {
    auto fix = [](float v) { return std::isfinite(v) ? std::clamp(v, -1e6f, 1e6f) : 0.0f; };
    return {fix(p.x), fix(p.y)};
}
}  // namespace

void Input::pressMouse(Vec2 p) {
    pointer_ = sane(p);
    if (!held_) down_ = true;
    held_ = true;
}

void Input::releaseMouse(Vec2 p) {
    pointer_ = sane(p);
    if (held_) up_ = true;
    held_ = false;
}

void Input::pressKey() {
    if (!keyHeld_) keyDown_ = true;
    keyHeld_ = true;
}

void Input::releaseKey() {
    if (keyHeld_) keyUp_ = true;
    keyHeld_ = false;
}

Touch* Input::findTouch(int fingerId) {
    for (auto& t : touches_)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return &t;
    return nullptr;
}

void Input::touchBegan(int fingerId, Vec2 p) {
    if (findTouch(fingerId) || touchCount() >= kMaxTouches) return;
    touches_.push_back({fingerId, TouchPhase::Began, sane(p)});
}

void Input::touchMoved(int fingerId, Vec2 p) {
    if (Touch* t = findTouch(fingerId)) {
        t->position = sane(p);
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
    }
}

void Input::touchEnded(int fingerId, Vec2 p) {
    if (Touch* t = findTouch(fingerId)) {
        t->position = sane(p);
        t->phase = TouchPhase::Ended;
    }
}

void Input::touchCanceled(int fingerId) {
    if (Touch* t = findTouch(fingerId)) t->phase = TouchPhase::Canceled;
}

void Input::endFrame() {
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : touches_) t.phase = TouchPhase::Stationary;
    down_ = up_ = false;
    keyDown_ = keyUp_ = false;
    backDown_ = false;
}

void Input::reset() {
    touches_.clear();
    held_ = down_ = up_ = false;
    keyHeld_ = keyDown_ = keyUp_ = false;
    backDown_ = false;
}

}  // namespace engine
