#pragma once
// Hands the presses that land on the UI to the UI, so that the game never sees them.
//
// Every frame it looks at the presses that began in this frame (touches in the Began phase on a
// phone, the primary mouse button elsewhere, as the game reads them). A press on a point the UI
// takes (uiBlocksPoint, UiSystem.h) clicks the button there, if any, and is taken out of the
// input: the touch is cancelled, or the mouse press forgotten, so neither the press nor its
// release reaches the game. A button clicks when it is pressed.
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

class PointerRouter : public Component {
public:
    /// Presses handed to the UI so far (a button clicked, or a press swallowed by the UI).
    int pressesTaken() const { return taken_; }

    void onFrame() override;

private:
    int taken_ = 0;
    // Kept from frame to frame, so that a press allocates nothing once they have grown.
    std::vector<UiElement> elements_;
    std::vector<Ref<Button>> clicks_;
};

}  // namespace engine
