#pragma once
// The back key (Escape on a desktop) as a click of the Button on the same object: overlays put it
// on their close button. While one is enabled in the scene the back key is captured (Input.h), so
// that Escape closes the overlay instead of ending the game; a back press clicks the button of the
// newest one only.
#include "engine/core/Component.h"

namespace engine {

class BackButton : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
};

}  // namespace engine
