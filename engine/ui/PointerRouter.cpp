#include "engine/ui/PointerRouter.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void PointerRouter::onFrame() {
    Input& input = world().input();
    // First decide what each press hit, then click: a click may change the UI under the next one.
    clicks_.clear();
    if (input.isMobilePlatform()) {
        for (int i = 0; i < input.touchCount(); ++i) {
            const Touch& t = input.touch(i);
            if (t.phase != TouchPhase::Began || !uiBlocksPoint(world(), t.position, elements_)) continue;
            clicks_.push_back(uiHitTest(world(), t.position, elements_));
            input.touchCanceled(t.fingerId);  // the touch reads as cancelled; its end is dropped
        }
    } else if (input.mouseButtonDown(0)) {
        const Vec3 p = input.mousePosition();
        if (uiBlocksPoint(world(), {p.x, p.y}, elements_)) {
            clicks_.push_back(uiHitTest(world(), {p.x, p.y}, elements_));
            // Off a phone only the mouse counts, and forgetting the held button also drops its
            // release.
            input.reset();
        }
    }
    for (const Ref<Button>& button : clicks_) {
        ++taken_;
        if (button) button->click();
    }
}

}  // namespace engine
