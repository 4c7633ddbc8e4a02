/*
 * Claims new presses that land on the UI, follows each until it ends, and moves a focus between
 * the buttons a press could reach. onFrame runs the steps in a fixed order: clear the focused
 * button's pressed state, claim, update the held presses, move the focus, then click. Presses and
 * focus both queue their clicks in clicks_, so listeners run only after the presses and the focus
 * have been dealt with.
 */
#include "engine/ui/PointerRouter.h"

#include <algorithm>

#include "engine/core/GameObject.h"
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
        // Returning before the claim leaves the press to the game.
        if (!uiBlocksPoint(world(), {p.x, p.y}, elements_)) return;
        presses_.push_back({kMouse, uiHitTest(world(), {p.x, p.y}, elements_)});
        input.claimMouse();
        ++taken_;
    }
}

void PointerRouter::collectTargets() {
    targets_.clear();
    collectUiElements(world(), world().input().screenWidth(), world().input().screenHeight(), elements_);
    for (const UiElement& e : elements_) {
        Button* button = e.object->getComponent<Button>();
        if (!button || !button->isInteractable()) continue;
        const Vec3 c = e.frame.toScreen.apply({0, 0, 0});
        targets_.push_back({Ref<Button>(button), {c.x, c.y}});
    }
    // Only those a press at their centre would click: not covered, not faded out.
    std::erase_if(targets_, [&](const Target& t) { return uiHitTest(world(), t.centre, elements_) != t.button.get(); });
}

void PointerRouter::moveFocus(Input& input) {
    if (!input.backCaptured()) {
        focus_ = {};
        return;
    }
    const FocusStep step = input.focusStep();
    const bool click = input.focusClick();
    // With no focus and no input there is nothing to do, which spares collecting the targets. With
    // a focus they are collected every frame, to notice when its button can no longer be reached.
    if (!focus_ && step == FocusStep::None && !click) return;
    collectTargets();
    const Target* current = nullptr;
    for (const Target& t : targets_)
        if (t.button == focus_) current = &t;
    if (!current) {
        focus_ = {};
        if (step == FocusStep::None && !click) return;
        // Nothing focused yet: the first step or click only shows where the focus is.
        const Target* first = nullptr;
        // Centres within half a unit in height count as one row, where the leftmost wins: (100,
        // 799.8) beats (300, 800).
        for (const Target& t : targets_)
            if (!first || t.centre.y > first->centre.y + 0.5f ||
                (t.centre.y > first->centre.y - 0.5f && t.centre.x < first->centre.x))
                first = &t;
        if (first) focus_ = first->button;
    } else if (click) {
        // Only queued here; onFrame runs it. A click takes precedence over a step in the same
        // frame.
        clicks_.push_back(focus_);
    } else if (step != FocusStep::None) {
        const Vec2 way = step == FocusStep::Up     ? Vec2{0, 1}
                         : step == FocusStep::Down ? Vec2{0, -1}
                         : step == FocusStep::Left ? Vec2{-1, 0}
                                                   : Vec2{1, 0};
        const Target* best = nullptr;
        float bestScore = 0;
        for (const Target& t : targets_) {
            const Vec2 d{t.centre.x - current->centre.x, t.centre.y - current->centre.y};
            const float along = d.x * way.x + d.y * way.y;
            // Drops buttons behind or level with the current one, and the current one itself,
            // whose distance is 0.
            if (along < 1) continue;
            const float across = d.x * way.y - d.y * way.x;
            // Sideways distance counts double: a button 100 ahead and 60 aside scores 220 and
            // loses to one 200 straight ahead.
            const float score = along + 2 * (across < 0 ? -across : across);
            if (!best || score < bestScore) {
                best = &t;
                bestScore = score;
            }
        }
        if (best) focus_ = best->button;
    }
    if (focus_) focus_->setPressed(true);
}

void PointerRouter::onFrame() {
    Input& input = world().input();
    // Has to happen before moveFocus can change focus_, or the button losing the focus would stay
    // pressed.
    if (focus_) focus_->setPressed(false);
    claimNewPresses(input);
    // First decide what each press does, then click: a click may change the UI under the next one.
    clicks_.clear();
    // Cleared for all presses before any is set again: with two fingers on one button, the one
    // that slid off must not undo the other's pressed state.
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
        // Only the button the press began on counts; sliding onto another one neither presses nor
        // clicks it.
        const bool over = button && uiHitTest(world(), at, elements_) == button;
        if (ended && over) clicks_.push_back(press.button);
        if (!ended && over) button->setPressed(true);
        return ended;
    });
    moveFocus(input);
    // An earlier click may have removed a later button, so each reference is tested just before
    // use, and click() checks again that the button is interactable.
    for (const Ref<Button>& button : clicks_)
        if (button) button->click();
}

}  // namespace engine
