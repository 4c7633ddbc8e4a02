#include "engine/ui/PointerRouter.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void PointerRouter::claimNewPresses(Input& input) {
    if (input.isMobilePlatform()) {
        // Claiming takes the touch out of the list: walk from the back.
        for (int i = input.touchCount() - 1; i >= 0; --i) {
            const Touch t = input.touch(i);
            if (t.phase != TouchPhase::Began || !uiBlocksPoint(world(), t.position, elements_)) continue;
            presses_.push_back({t.fingerId, uiHitTest(world(), t.position, elements_)});
            input.claimTouch(t.fingerId);
            ++taken_;
        }
    } else if (input.mouseButtonDown(0)) {
        const Vec3 p = input.mousePosition();
        if (!uiBlocksPoint(world(), {p.x, p.y}, elements_)) return;
        presses_.push_back({kMouse, uiHitTest(world(), {p.x, p.y}, elements_)});
        input.claimMouse();
        ++taken_;
    }
}

void PointerRouter::onFrame() {
    Input& input = world().input();
    claimNewPresses(input);
    // First decide what each press does, then click: a click may change the UI under the next one.
    clicks_.clear();
    for (const Press& press : presses_)
        if (press.button) press.button->setPressed(false);
    std::erase_if(presses_, [&](const Press& press) {
        bool ended = false;
        Vec2 at;
        if (press.pointer == kMouse) {
            if (!input.mouseClaimed()) return true;  // forgotten (focus lost)
            ended = input.claimedMouseUp();
            at = input.mousePosition().xy();
        } else {
            const Touch* t = input.claimedTouch(press.pointer);
            if (!t || t->phase == TouchPhase::Canceled) return true;
            ended = t->phase == TouchPhase::Ended;
            at = t->position;
        }
        Button* button = press.button.get();
        const bool over = button && uiHitTest(world(), at, elements_) == button;
        if (ended && over) clicks_.push_back(press.button);
        if (!ended && over) button->setPressed(true);
        return ended;
    });
    for (const Ref<Button>& button : clicks_)
        if (button) button->click();
}

}  // namespace engine
