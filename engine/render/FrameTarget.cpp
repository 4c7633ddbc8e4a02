/*
 * Turns the pixel size of a laid-out text into a rectangle in box space.
 */
#include "engine/render/FrameTarget.h"

namespace engine {

SpriteRect DrawText::place(int width, int height) const {
    const float w = static_cast<float>(width) / scaleFactor, h = static_cast<float>(height) / scaleFactor;
    const float boxHalf = boxWidth / 2;
    // Aligned right, a box 200 wide with w = 50 gives x0 = 100 - 50 = 50 and a right edge at 100.
    const float x0 = alignment == TextAlignment::Left    ? -boxHalf
                     : alignment == TextAlignment::Right ? boxHalf - w
                                                         : -w / 2;
    return {x0, -h / 2, x0 + w, h / 2};
}

}  // namespace engine
