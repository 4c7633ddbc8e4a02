#pragma once
// An orthographic camera looking down +z. orthographicSize is half the view's height in world
// units; the view's width follows the screen's aspect ratio.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
};

}  // namespace engine
