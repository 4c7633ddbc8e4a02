#pragma once
// The root of a UI tree.
//
// UI objects are children (at any depth) of an object carrying a Canvas. The outermost canvas
// maps its reference resolution onto the screen, scaled by height: one reference pixel is
// screenHeight / referenceResolution.y screen pixels, and the canvas is as wide as the screen.
// A canvas further down the tree is an ordinary UI element that only brings its own sortingOrder
// to everything below it (down to the next canvas).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
public:
    /// Higher draws in front and is hit first.
    int sortingOrder = 0;
    Vec2 referenceResolution{1080, 1920};
    bool keepReferenceWidth = false;

    /// Screen pixels per reference pixel on a screen of this size.
    float scaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace engine
