#include "input/InputTouch.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"

void InputTouch::TouchEvent::Subscribe(OnTouchDown listener) {
    if (listener) listeners_.push_back(listener);
}

void InputTouch::TouchEvent::Unsubscribe(OnTouchDown listener) {
    auto last = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (last != listeners_.rend()) listeners_.erase(std::next(last).base());
}

void InputTouch::TouchEvent::Raise(engine::Vec3 pos) const {
    // A copy: listeners that subscribe or unsubscribe during the raise count from the next one.
    const std::vector<OnTouchDown> now = listeners_;
    for (const OnTouchDown& listener : now) listener(pos);
}

void InputTouch::ResetListeners() {
    onTouchDown.Clear();
    onTouchUp.Clear();
}

void InputTouch::onFrame() {
    if (BLOCK_INPUT) return;
    const engine::Input& input = world().input();
    if (input.isMobilePlatform()) {
        for (int i = 0; i < input.touchCount(); ++i) {
            const engine::Touch& touch = input.touch(i);
            const engine::Vec3 pos{touch.position.x, touch.position.y, 0};
            if (touch.phase == engine::TouchPhase::Ended && onTouchUp.HasListeners()) {
                onTouchUp.Raise(pos);
                break;
            }
            if (touch.phase == engine::TouchPhase::Began && onTouchDown.HasListeners()) {
                onTouchDown.Raise(pos);
                break;
            }
        }
        return;  // never the mouse on a phone
    }
    if (input.mouseButtonDown(0) && onTouchDown.HasListeners()) onTouchDown.Raise(input.mousePosition());
    if (input.mouseButtonUp(0) && onTouchUp.HasListeners()) onTouchUp.Raise(input.mousePosition());
}
