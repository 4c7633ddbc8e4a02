#include "input/InputTouch.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "services/RunContext.h"

void InputTouch::TouchEvent::Subscribe(OnTouchDown listener) {
    if (listener) listeners_.push_back(listener);
}

void InputTouch::TouchEvent::Unsubscribe(OnTouchDown listener) {
    auto last = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (last != listeners_.rend()) listeners_.erase(std::next(last).base());
}

void InputTouch::TouchEvent::Raise(engine::Vec3 pos) const {
    // The raise walks a snapshot: listeners that subscribe or unsubscribe during it count from the
    // next one. The snapshot buffer is kept, so a press allocates nothing; a raise from inside a
    // listener (never in the game) takes a copy of its own.
    if (raising_) {
        const std::vector<OnTouchDown> nested = listeners_;
        for (const OnTouchDown& listener : nested) listener(pos);
        return;
    }
    raising_ = true;
    snapshot_.assign(listeners_.begin(), listeners_.end());
    for (const OnTouchDown& listener : snapshot_) listener(pos);
    raising_ = false;
}

const InputTouch::RunTouchEvent InputTouch::onTouchDown{true};
const InputTouch::RunTouchEvent InputTouch::onTouchUp{false};

InputTouch::TouchEvent& InputTouch::RunTouchEvent::list() const {
    RunContext& run = RunContext::Current();
    return down_ ? run.touchDown : run.touchUp;
}

void InputTouch::onFrame() {
    if (BLOCK_INPUT) return;
    const engine::Input& input = world().input();
    const bool phone = input.isMobilePlatform();
    if (phone) {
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
    }
    // Off a phone the mouse and the play key hold one control: the first of them to go down
    // presses, the last to go up releases. On a phone the key comes beside the touches, as another
    // finger would. Presses come before releases.
    const bool mouseDown = !phone && input.mouseButtonDown(0);
    const bool mouseUp = !phone && input.mouseButtonUp(0);
    const bool mouseHeld = !phone && input.mouseButton(0);
    const bool keyHeldBefore = input.keyHeld() && !input.keyDown();
    // A key has no place on the screen: its press and release carry the centre, in the play area.
    const engine::Vec3 centre{static_cast<float>(input.screenWidth()) / 2, static_cast<float>(input.screenHeight()) / 2,
                              0};
    if (mouseDown && !keyHeldBefore) onTouchDown.Raise(input.mousePosition());
    if (input.keyDown() && !mouseDown && !mouseHeld) onTouchDown.Raise(centre);
    if (mouseUp && !input.keyHeld()) onTouchUp.Raise(input.mousePosition());
    if (input.keyUp() && !mouseHeld) onTouchUp.Raise(centre);
}
