/*
 * Works out the canvas scale, falling back to 1 when either height is not positive.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

float Canvas::scaleFactor(int screenWidth, int screenHeight) const {
    if (referenceResolution.y <= 0 || screenHeight <= 0) return 1;
    const float byHeight = static_cast<float>(screenHeight) / referenceResolution.y;
    if (!keepReferenceWidth || referenceResolution.x <= 0 || screenWidth <= 0) return byHeight;
    // The smaller ratio keeps the whole reference width visible: 1080x1920 on a 1080x2400 screen
    // gives min(1.25, 1) = 1.
    return std::min(byHeight, static_cast<float>(screenWidth) / referenceResolution.x);
}

}  // namespace engine
