#pragma once
// A UI rectangle filled with a colour, or with a sprite tinted by it. Its geometry comes from the
// RectTransform on the same object (see RectTransform.h).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

namespace engine {

class Image : public Component {
public:
    Color color = Color::white();
    SpritePtr sprite;  // optional
    /// A visible image with this set stops presses from reaching what lies below it.
    bool raycastTarget = false;
};

}  // namespace engine
