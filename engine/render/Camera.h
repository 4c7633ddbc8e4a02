#pragma once
// An orthographic camera looking down +z. orthographicSize is half the view's height in world
// units; the view's width follows the screen's aspect ratio. The view is centred on the camera's
// world position and turns with its world rotation; its scale plays no part.
// Screen positions are pixels with the origin at the bottom-left and y up.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};

    /// The least orthographicSize that shows at least ±half.x by ±half.y world units on a screen
    /// of this size (half.y on a screen of unknown size).
    static float sizeToShow(Vec2 half, int screenWidth, int screenHeight);
    /// Half the view's width and height in world units on a screen of this size.
    Vec2 halfExtents(int screenWidth, int screenHeight) const;
    /// z of the result is the camera's z plus screenPixels.z (a distance in front of the camera).
    Vec3 screenToWorld(Vec3 screenPixels, int screenWidth, int screenHeight) const;
    Vec2 worldToScreen(Vec3 world, int screenWidth, int screenHeight) const;
};

}  // namespace engine
