#include "engine/ui/Canvas.h"

namespace engine {

float Canvas::scaleFactor(int /*screenWidth*/, int screenHeight) const {
    if (referenceResolution.y <= 0 || screenHeight <= 0) return 1;
    return static_cast<float>(screenHeight) / referenceResolution.y;
}

}  // namespace engine
