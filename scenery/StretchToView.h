#pragma once
// Keeps a scenery layer covering the view on every screen shape. The scene lays the layer out for
// a view of ±viewHalfHeight high; the camera shows at least ±viewHalfWidth by ±viewHalfHeight
// (engine::Camera::sizeToShow). On a taller screen the layer's height and distance from the
// centre grow with the view (the hills stay on its bottom edge); on a wider one its width stretches
// so that it still reaches both edges. Set from the first frame and whenever the screen changes.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class StretchToView : public engine::Component {
public:
    // Set by the scene, in world units.
    float viewHalfHeight = 20;
    float viewHalfWidth = 11.25f;
    /// Half the width the layer covers at its laid-out scale (less whatever its sway takes away).
    float coveredHalfWidth = 11.25f;

    void onCreate() override;
    void onFrame() override;

private:
    engine::Vec3 basePosition_, baseScale_;
    int screenWidth_ = -1, screenHeight_ = -1;
};
