#pragma once
// Hands the presses that land on the UI to the UI, so that the game never sees them.
//
// Every frame it looks at the presses that began in this frame (touches in the Began phase on a
// phone, the primary mouse button elsewhere, as the game reads them). A press on a point the UI
// takes (uiBlocksPoint, UiSystem.h) is claimed from the input (Input::claimTouch, claimMouse): it
// and its end belong to the UI from then on. A press that began on a button clicks it when it is
// let go over the same button; let go anywhere else, or cancelled, it clicks nothing. While held
// over its button the button is pressed (Button::pressed). The play key is never the UI's.
//
// The gamepad's focus: while an overlay is up (the back key is captured) a focus step or click
// (Input.h) moves a focus through the buttons a press could reach (interactable and frontmost at
// their centre): the first step or click focuses the one nearest the top left, a step goes to the
// nearest button that way (straight lines first), a click clicks the focused one. The focused
// button shows pressed. The focus goes when the overlay does or its button can no longer be
// reached.
//
// The frame hooks run in the order the components were added, so this must be the first
// component of its scene that has a frame hook: scenes place it on their first object. One per
// scene.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UiSystem.h"

namespace engine {

class Button;
class Input;

class PointerRouter : public Component {
public:
    /// Presses handed to the UI so far (on a button or swallowed by the UI).
    int pressesTaken() const { return taken_; }

    void onFrame() override;

private:
    static constexpr int kMouse = -1;  // the pointer of a press: a finger id, or the mouse
    struct Press {
        int pointer;
        Ref<Button> button;  // empty when the press swallowed by the UI was on no button
    };

    void claimNewPresses(Input& input);
    void moveFocus(Input& input);
    /// The reachable buttons and their centres, into targets_.
    void collectTargets();

    int taken_ = 0;
    std::vector<Press> presses_;
    // Kept from frame to frame, so that a press allocates nothing once they have grown.
    std::vector<UiElement> elements_;
    std::vector<Ref<Button>> clicks_;
    Ref<Button> focus_;
    struct Target {
        Ref<Button> button;
        Vec2 centre;
    };
    std::vector<Target> targets_;
};

}  // namespace engine
